/*
 * Sends real requests with ExporterFetch to a local python3 server and checks what RemoteReadings
 * then says about a mount. A line of hosts text is parsed into a RemoteHost, fetch() starts the
 * request and returns, and the outcome reaches the readings while the test runs the event loop, so
 * the tests wait with QTest::qWait until toldCount() has risen. The plain HTTP suites share one
 * server per suite; the TLS tests start one for each test, with a fresh certificate.
 */
#include "widgets/exporter_fetch.h"

#include "support/case_name.h"
#include "support/test_files.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vistrel {
namespace {

using std::chrono::milliseconds;

// The bad exporter of the end-to-end tests, started on a free port of 127.0.0.1.
class AnswerServer final {
public:
    // Returns once the script has printed its port, or after 30 seconds without one. The port then
    // stays 0, which the tests check before they use the server. The waits are QProcess's blocking
    // ones, so no event loop is needed here.
    explicit AnswerServer(const QStringList& options = {}) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("python3"),
                        QStringList{QStringLiteral(VISTREL_ANSWER_SERVER)} + options);
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 30000) {
            if (!m_process.canReadLine()) {
                m_process.waitForReadyRead(100);
                continue;
            }
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("port ")) {
                // "port 40123" less its first five characters gives 40123; text that is no number
                // gives 0, the same as no port.
                m_port = line.mid(5).toInt();
                return;
            }
        }
    }
    ~AnswerServer() {
        m_process.kill();
        m_process.waitForFinished();
    }
    AnswerServer(const AnswerServer&) = delete;
    AnswerServer& operator=(const AnswerServer&) = delete;

    int port() const { return m_port; }

private:
    QProcess m_process;
    int m_port = 0;
};

RemoteHost hostOf(const std::string& line) {
    const HostsText parsed = parseHostsText(line, "");
    // The message is evaluated only when the check fails, so at(0) is not reached with an empty
    // list.
    EXPECT_TRUE(parsed.errors.empty()) << parsed.errors.at(0).cause;
    return parsed.hosts.empty() ? RemoteHost{} : parsed.hosts[0];
}

// Fetches once from the host of `line` and gives the look at /srv/media after the outcome.
RemoteLook fetchOnce(const std::string& line, milliseconds bound = milliseconds(10000)) {
    // Declared before the fetch that reports into it, so it is destroyed after it.
    RemoteReadings readings({"nas"});
    ExporterFetch fetch({hostOf(line)}, readings);
    QElapsedTimer waited;
    waited.start();
    fetch.fetch(bound);
    EXPECT_LT(waited.elapsed(), 50) << "the fetch waited on the caller's thread";
    // Outcomes arrive through the event loop, which qWait runs between looks at the count. 20
    // seconds is twice the default bound, so a stuck fetch has time to be told as not responding.
    while (readings.toldCount() == 0 && waited.elapsed() < 20000) {
        QTest::qWait(10);
    }
    EXPECT_EQ(readings.toldCount(), 1U);
    return readings.look("nas", "/srv/media", RemoteReadings::Clock::now(), bound);
}

// gtest calls the two static functions once per suite. ExporterFetchBad derives from this class
// but is a suite of its own, so it gets its own server through the same static pointer.
class ExporterFetches : public testing::Test {
protected:
    static void SetUpTestSuite() { s_server = std::make_unique<AnswerServer>(); }
    static void TearDownTestSuite() { s_server.reset(); }
    static std::string url(const char* path) {
        return "http://127.0.0.1:" + std::to_string(s_server->port()) + path;
    }
    static std::unique_ptr<AnswerServer> s_server;
};
std::unique_ptr<AnswerServer> ExporterFetches::s_server;

TEST_F(ExporterFetches, GivesTheExportersFigures) {
    ASSERT_NE(s_server->port(), 0);
    const RemoteLook look = fetchOnce("nas " + url("/metrics"));
    ASSERT_EQ(look.state, RemoteState::Answered) << look.cause;
    // The three figures differ, so a mix-up of total, free and available bytes would show.
    EXPECT_EQ(look.figures.totalBytes, 4000000000000);
    EXPECT_EQ(look.figures.freeBytes, 1000000000000);
    EXPECT_EQ(look.figures.availableBytes, 999000000000);
}

// Aggregate initialization begins with the base, so the first string of a row goes to NamedCase.
// The cause is a part of the expected text, not the whole.
struct BadAnswer : test::NamedCase {
    const char* path;
    std::string_view cause;
};

class ExporterFetchBad : public ExporterFetches, public testing::WithParamInterface<BadAnswer> {};

TEST_P(ExporterFetchBad, IsNoFigureButACause) {
    ASSERT_NE(s_server->port(), 0);
    const RemoteLook look = fetchOnce("nas " + url(GetParam().path));
    EXPECT_EQ(look.state, RemoteState::Failed);
    // rfind from position 0 can match only at the start, so this asks that the host's name leads
    // the cause.
    EXPECT_EQ(look.cause.rfind("nas: ", 0), 0U) << look.cause;
    EXPECT_NE(look.cause.find(GetParam().cause), std::string::npos) << look.cause;
}

// Causes that begin with /srv/media concern that mount's figures; the others concern the answer as
// a whole. The instantiation's prefix is left empty, so gtest puts none before the suite's name.
INSTANTIATE_TEST_SUITE_P(
    , ExporterFetchBad,
    testing::Values(
        BadAnswer{"NaN", "/nan", "/srv/media: the answer gives NaN as its size"},
        BadAnswer{"SizeBelowFree", "/below", "/srv/media: the answer gives more free bytes"},
        BadAnswer{"SeriesTwice", "/twice", "/srv/media: the answer gives the same series twice"},
        BadAnswer{"Garbage", "/garbage", "not in the exporter's text format (line 1)"},
        BadAnswer{"Large", "/large", "answer too large"},
        BadAnswer{"LargeWithoutLength", "/large-unsized", "answer too large"},
        BadAnswer{"Endless", "/endless", "answer too large"},
        BadAnswer{"CompressedThoughNotAsked", "/gzip", "not in the exporter's text format"},
        BadAnswer{"Redirect", "/redirect", "redirects elsewhere (HTTP 302)"},
        BadAnswer{"NotFound", "/nowhere", "HTTP 404"},
        // The exporter is asked for its filesystem collector alone, where the URL asks nothing.
        BadAnswer{"OwnQueryKept", "/query?collect[]=cpu", "HTTP 404"}),
    test::CaseName{});

// This path gives HTTP 404 when the URL brings a query of its own, as OwnQueryKept shows; without
// one the fetch adds its query and is answered.
TEST_F(ExporterFetches, AsksForTheFilesystemCollectorAlone) {
    ASSERT_NE(s_server->port(), 0);
    EXPECT_EQ(fetchOnce("nas " + url("/query")).state, RemoteState::Answered);
}

TEST_F(ExporterFetches, AStuckExporterIsNotRespondingAndHoldsNothingUp) {
    ASSERT_NE(s_server->port(), 0);
    QElapsedTimer took;
    took.start();
    const RemoteLook look = fetchOnce("nas " + url("/slow"), milliseconds(1000));
    EXPECT_EQ(look.state, RemoteState::NotResponding);
    EXPECT_EQ(look.cause, "nas: not responding");
    EXPECT_LT(took.elapsed(), 5000);
    // A fetch that ends with its request still out returns at once.
    took.restart();
    {
        RemoteReadings readings({"nas"});
        ExporterFetch fetch({hostOf("nas " + url("/slow"))}, readings);
        fetch.fetch(milliseconds(10000));
        // 200 ms let the request go out; the end of the scope then destroys the fetch with about
        // 9.8 seconds of its bound left. A destructor that waited those out would exceed the 1500
        // ms limit.
        QTest::qWait(200);
    }
    EXPECT_LT(took.elapsed(), 1500);
}

TEST_F(ExporterFetches, ARefusedConnectionIsSaid) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // Listening picks a free port, and closing leaves nobody on it. The number is read in between
    // because serverPort() gives 0 once the server no longer listens.
    const int port = closed.serverPort();
    closed.close();
    const RemoteLook look = fetchOnce("nas http://127.0.0.1:" + std::to_string(port) + "/metrics");
    EXPECT_EQ(look.state, RemoteState::Failed);
    EXPECT_EQ(look.cause, "nas: connection refused");
}

// A self-signed certificate for 127.0.0.1, made with openssl for the test.
class ExporterFetchTls : public testing::Test {
protected:
    void SetUp() override {
        m_cert = m_dir.file("cert.pem");
        m_key = m_dir.file("key.pem");
        QProcess openssl;
        openssl.setStandardOutputFile(QProcess::nullDevice());
        openssl.setStandardErrorFile(QProcess::nullDevice());
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                       "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                       QString::fromStdString(m_key), "-out", QString::fromStdString(m_cert)});
        // waitForFinished() also gives false when openssl could not be started, and a skip in
        // SetUp() keeps the test's body from running.
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
            GTEST_SKIP() << "openssl could not make a certificate";
        }
        m_server = std::make_unique<AnswerServer>(
            QStringList{"--tls", QString::fromStdString(m_cert), QString::fromStdString(m_key),
                        "--user", "admin:s3cret"});
        ASSERT_NE(m_server->port(), 0);
    }
    // userInfo goes in as it is given, so it has to bring its closing "@".
    std::string url(const char* userInfo, const char* host = "127.0.0.1") const {
        return std::string("https://") + userInfo + host + ":" + std::to_string(m_server->port()) +
               "/metrics";
    }

    test::TempDir m_dir;
    std::string m_cert;
    std::string m_key;
    std::unique_ptr<AnswerServer> m_server;
};

TEST_F(ExporterFetchTls, TrustsAPrivateCaAndSendsThePassword) {
    const RemoteLook look = fetchOnce("nas " + url("admin:s3cret@") + " ca=" + m_cert);
    ASSERT_EQ(look.state, RemoteState::Answered) << look.cause;
    EXPECT_EQ(look.figures.totalBytes, 4000000000000);
}

TEST_F(ExporterFetchTls, RefusesWhatItCannotTrust) {
    // Without ca= nothing vouches for the self-signed certificate. The calls after it each spoil
    // one other thing: the host name, the password, and the CA file, which exists but is empty.
    EXPECT_EQ(fetchOnce("nas " + url("admin:s3cret@")).cause,
              "nas: the certificate is not trusted");
    EXPECT_EQ(fetchOnce("nas " + url("admin:s3cret@", "localhost") + " ca=" + m_cert).cause,
              "nas: the certificate is for another name");
    EXPECT_EQ(fetchOnce("nas " + url("admin:wrong@") + " ca=" + m_cert).cause,
              "nas: the user or password is refused (HTTP 401)");
    const std::string empty = m_dir.file("empty.pem");
    test::writeBytes(empty, "");
    EXPECT_EQ(fetchOnce("nas " + url("admin:s3cret@") + " ca=" + empty).cause,
              "nas: ca=" + empty + " holds no certificate");
}

TEST_F(ExporterFetchTls, TrustsNoLineForAnotherOfTheSameExporter) {
    // The two lines have the same URL and differ in their name and ca=. The trusted one comes
    // first, so a connection or trust shared between them would let "bare" be answered.
    const HostsText parsed = parseHostsText("vps " + url("admin:s3cret@") + " ca=" + m_cert +
                                                "\nbare " + url("admin:s3cret@") + "\n",
                                            "");
    ASSERT_EQ(parsed.hosts.size(), 2U);
    RemoteReadings readings({"vps", "bare"});
    ExporterFetch fetch(parsed.hosts, readings);
    // The second round finds the first one's connections open.
    for (std::size_t round = 1; round <= 2; ++round) {
        fetch.fetch(milliseconds(10000));
        QElapsedTimer waited;
        waited.start();
        // toldCount() adds up over the rounds, so the target is 2 and then 4; with a fixed 2 the
        // second round would look at the first one's outcomes.
        while (readings.toldCount() < 2 * round && waited.elapsed() < 20000) {
            QTest::qWait(10);
        }
        const auto now = RemoteReadings::Clock::now();
        EXPECT_EQ(readings.look("vps", "/srv/media", now, milliseconds(10000)).state,
                  RemoteState::Answered);
        EXPECT_EQ(readings.look("bare", "/srv/media", now, milliseconds(10000)).cause,
                  "bare: the certificate is not trusted");
    }
}

} // namespace
} // namespace vistrel
