/* A session manager of the fewest parts (XSMP through libSM and libICE), for the end-to-end
 * tests: it takes one client and, on the tester's word, asks it to save as a desktop does.
 *
 *     session_manager LOG
 *
 * Writes "listening <SESSION_MANAGER value>" to LOG once it takes connections, then a line for
 * every step of the protocol. Sends the new client the save every manager sends one (local,
 * no shutdown). Then, on SIGUSR1, a checkpoint (a save of both kinds, no shutdown); on SIGUSR2,
 * the end of the session: a save of both kinds with shutdown, then, once the client says it is
 * done, Die. Exits 0 when the client has closed its connection after Die, 1 on an error or
 * after 60 s. */
#define _POSIX_C_SOURCE 200809L
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <poll.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static FILE *logFile;
static volatile sig_atomic_t checkpointWanted;
static volatile sig_atomic_t shutdownWanted;
static SmsConn client;
static IceConn clientIce;
static int saving;   /* a save is asked for and not done */
static int dieSent;
static int finished; /* the client closed its connection */

static void say(const char *format, ...) {
    va_list args;
    va_start(args, format);
    vfprintf(logFile, format, args);
    va_end(args);
    fputc('\n', logFile);
    fflush(logFile);
}

static void onSignal(int signal) {
    if (signal == SIGUSR1) {
        checkpointWanted = 1;
    } else {
        shutdownWanted = 1;
    }
}

static Status registerClient(SmsConn conn, SmPointer data, char *previousId) {
    (void)data;
    free(previousId);
    char *id = SmsGenerateClientID(conn);
    if (id == NULL || !SmsRegisterClientReply(conn, id)) {
        say("error: cannot register the client");
        return 0;
    }
    say("registered %s", id);
    free(id);
    /* A new client's first save, as every manager sends it. */
    saving = 1;
    SmsSaveYourself(conn, SmSaveLocal, False, SmInteractStyleNone, False);
    return 1;
}

static void interactRequest(SmsConn conn, SmPointer data, int dialogType) {
    (void)data;
    say("interact-request %d", dialogType);
    SmsInteract(conn);
}

static void interactDone(SmsConn conn, SmPointer data, Bool cancelShutdown) {
    (void)conn;
    (void)data;
    say("interact-done cancel=%d", cancelShutdown);
}

static void saveYourselfRequest(SmsConn conn, SmPointer data, int type, Bool shutdown,
                                int style, Bool fast, Bool global) {
    (void)conn;
    (void)data;
    say("save-yourself-request type=%d shutdown=%d style=%d fast=%d global=%d", type, shutdown,
        style, fast, global);
}

static void phase2Request(SmsConn conn, SmPointer data) {
    (void)data;
    say("phase2-request");
    SmsSaveYourselfPhase2(conn);
}

static void saveYourselfDone(SmsConn conn, SmPointer data, Bool success) {
    (void)data;
    say("save-done success=%d", success);
    saving = 0;
    if (shutdownWanted == 2) {
        SmsDie(conn);
        dieSent = 1;
        say("die");
    } else {
        SmsSaveComplete(conn);
    }
}

static void closeConnection(SmsConn conn, SmPointer data, int count, char **reasons) {
    (void)data;
    say("close-connection%s", count > 0 ? " (with reasons)" : "");
    SmFreeReasons(count, reasons);
    SmsCleanUp(conn);
    client = NULL;
    finished = 1;
}

static void setProperties(SmsConn conn, SmPointer data, int count, SmProp **props) {
    (void)conn;
    (void)data;
    for (int i = 0; i < count; ++i) {
        SmFreeProperty(props[i]);
    }
    free(props);
}

static void deleteProperties(SmsConn conn, SmPointer data, int count, char **names) {
    (void)conn;
    (void)data;
    for (int i = 0; i < count; ++i) {
        free(names[i]);
    }
    free(names);
}

static void getProperties(SmsConn conn, SmPointer data) {
    (void)data;
    SmsReturnProperties(conn, 0, NULL);
}

static Status newClient(SmsConn conn, SmPointer data, unsigned long *mask, SmsCallbacks *cb,
                        char **failure) {
    (void)data;
    (void)failure;
    if (client != NULL) {
        return 0; /* one client only */
    }
    client = conn;
    memset(cb, 0, sizeof *cb);
    cb->register_client.callback = registerClient;
    cb->interact_request.callback = interactRequest;
    cb->interact_done.callback = interactDone;
    cb->save_yourself_request.callback = saveYourselfRequest;
    cb->save_yourself_phase2_request.callback = phase2Request;
    cb->save_yourself_done.callback = saveYourselfDone;
    cb->close_connection.callback = closeConnection;
    cb->set_properties.callback = setProperties;
    cb->delete_properties.callback = deleteProperties;
    cb->get_properties.callback = getProperties;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
            SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask |
            SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
    return 1;
}

/* A client that goes is seen as an IO error of its connection; the default handler would end
 * this program. */
static void ioError(IceConn conn) {
    (void)conn;
}

/* Connections from this machine need no cookie: the test's own programs are the only clients. */
static Bool anyHost(char *hostName) {
    (void)hostName; /* freed by libICE */
    return True;
}

int main(int argc, char **argv) {
    if (argc != 2 || (logFile = fopen(argv[1], "w")) == NULL) {
        fprintf(stderr, "usage: %s LOG\n", argv[0]);
        return 2;
    }
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = onSignal;
    sigaction(SIGUSR1, &action, NULL);
    sigaction(SIGUSR2, &action, NULL);
    signal(SIGPIPE, SIG_IGN); /* a client gone mid-message is an error to report, not an end */
    IceSetIOErrorHandler(ioError);

    char error[256] = "";
    if (!SmsInitialize("vistrel-test", "1", newClient, NULL, anyHost, sizeof error, error)) {
        say("error: SmsInitialize: %s", error);
        return 1;
    }
    int count = 0;
    IceListenObj *listeners = NULL;
    if (!IceListenForConnections(&count, &listeners, sizeof error, error) || count == 0) {
        say("error: IceListenForConnections: %s", error);
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        IceSetHostBasedAuthProc(listeners[i], anyHost);
    }
    char *ids = IceComposeNetworkIdList(count, listeners);
    say("listening %s", ids);
    free(ids);

    const time_t deadline = time(NULL) + 60;
    while (!(finished && dieSent)) {
        if (time(NULL) > deadline) {
            say("error: timed out");
            return 1;
        }
        if (client != NULL && !saving && checkpointWanted) {
            checkpointWanted = 0;
            saving = 1;
            say("checkpoint");
            SmsSaveYourself(client, SmSaveBoth, False, SmInteractStyleAny, False);
        }
        if (client != NULL && !saving && shutdownWanted == 1) {
            shutdownWanted = 2;
            saving = 1;
            say("shutdown");
            SmsSaveYourself(client, SmSaveBoth, True, SmInteractStyleAny, False);
        }
        struct pollfd fds[16];
        int n = 0;
        for (int i = 0; i < count && n < 15; ++i) {
            fds[n].fd = IceGetListenConnectionNumber(listeners[i]);
            fds[n].events = POLLIN;
            ++n;
        }
        const int iceAt = n;
        if (clientIce != NULL) {
            fds[n].fd = IceConnectionNumber(clientIce);
            fds[n].events = POLLIN;
            ++n;
        }
        if (poll(fds, (nfds_t)n, 100) <= 0) {
            continue;
        }
        for (int i = 0; i < iceAt; ++i) {
            if (!(fds[i].revents & POLLIN)) {
                continue;
            }
            IceAcceptStatus status;
            IceConn conn = IceAcceptConnection(listeners[i], &status);
            if (conn == NULL || status != IceAcceptSuccess) {
                say("error: a connection was not accepted");
                continue;
            }
            if (clientIce != NULL) {
                IceCloseConnection(conn);
                continue;
            }
            clientIce = conn;
            while (IceConnectionStatus(conn) == IceConnectPending) {
                IceProcessMessages(conn, NULL, NULL);
            }
            if (IceConnectionStatus(conn) != IceConnectAccepted) {
                say("error: the connection was refused");
                IceCloseConnection(conn);
                clientIce = NULL;
            }
        }
        if (clientIce != NULL && iceAt < n && (fds[iceAt].revents & (POLLIN | POLLHUP))) {
            if (IceProcessMessages(clientIce, NULL, NULL) == IceProcessMessagesIOError) {
                say("connection-lost");
                if (client != NULL) {
                    SmsCleanUp(client);
                    client = NULL;
                }
                IceSetShutdownNegotiation(clientIce, False);
                IceCloseConnection(clientIce);
                clientIce = NULL;
                finished = 1;
                if (!dieSent) {
                    say("error: the client went before it was asked to");
                    return 1;
                }
            } else if (finished) {
                IceCloseConnection(clientIce);
                clientIce = NULL;
            }
        }
    }
    IceFreeListenObjs(count, listeners);
    say("end");
    return 0;
}
