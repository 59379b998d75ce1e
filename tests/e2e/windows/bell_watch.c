/* Prints a line for every bell rung on the X server (XKB's bell notification), until killed:
 * how the test of the Windows program hears MessageBeep, which Wine rings as the X bell. */
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <stdio.h>

int main(void) {
    int event_base = 0, error_base = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    int reason = 0;
    Display* display = XkbOpenDisplay(NULL, &event_base, &error_base, &major, &minor, &reason);
    if (display == NULL) {
        fprintf(stderr, "bell_watch: cannot open the display with XKB (reason %d)\n", reason);
        return 1;
    }
    if (!XkbSelectEvents(display, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask)) {
        fprintf(stderr, "bell_watch: cannot select bell notifications\n");
        return 1;
    }
    printf("watching\n");
    fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == event_base) {
            const XkbEvent* xkb = (const XkbEvent*)&event;
            if (xkb->any.xkb_type == XkbBellNotify) {
                printf("bell %d\n", xkb->bell.percent);
                fflush(stdout);
            }
        }
    }
}
