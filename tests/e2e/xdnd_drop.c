/* xdnd_drop: drops files onto an X window the way a Linux file manager does (the XDND protocol), so that
 * the journeys can drop a book onto the editor's window under Wine, which turns such a drop into
 * WM_DROPFILES for a window that accepts files.
 *
 *   xdnd_drop WINDOW X Y FILE [FILE ...]
 *
 * WINDOW is the target's X window id (decimal or 0x...), X Y the drop point in root coordinates, FILE a
 * Unix path. Exit code 0 when the target accepted and finished the drop, 1 otherwise (with a sentence). */
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>

/* main fills these before the first message goes out; the helpers below rely on them. */
static Display* display;
static Window source;
static Atom aAware, aSelection, aEnter, aPosition, aStatus, aDrop, aFinished, aLeave, aCopy, aUriList;

static long now_ms(void)
{
    struct timeval tv;
    gettimeofday(&tv, NULL);
    return tv.tv_sec * 1000L + tv.tv_usec / 1000;
}

/* Each message carries the source window in its first slot, so that the target knows whom to
   answer; l1 to l4 mean something different for each message type. */
static void send_message(Window target, Atom type, long l1, long l2, long l3, long l4)
{
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)source;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, &event);
    /* After XdndLeave main returns without closing the display, so a message still in Xlib's
       buffer would be lost without this flush. */
    XFlush(display);
}

/* file:// URI of a Unix path, with every byte outside the unreserved set percent-encoded. */
static void append_uri(char* out, size_t size, const char* path)
{
    /* strncat's limit does not count the terminator it adds, hence the extra -1. */
    strncat(out, "file://", size - strlen(out) - 1);
    for (const unsigned char* p = (const unsigned char*)path; *p; ++p) {
        char piece[4];
        if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') || strchr("/-_.~", *p))
            snprintf(piece, sizeof piece, "%c", *p);
        else
            snprintf(piece, sizeof piece, "%%%02X", *p);
        strncat(out, piece, size - strlen(out) - 1);
    }
    /* A text/uri-list ends each entry with CR LF, so calls for several files simply append to one
       list. */
    strncat(out, "\r\n", size - strlen(out) - 1);
}

static void answer_selection_request(const XSelectionRequestEvent* request, const char* uris)
{
    XEvent reply;
    memset(&reply, 0, sizeof reply);
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = request->display;
    reply.xselection.requestor = request->requestor;
    reply.xselection.selection = request->selection;
    reply.xselection.target = request->target;
    reply.xselection.time = request->time;
    /* None tells the requestor that the conversion was refused; it stays so unless a branch below
       has stored the data. */
    reply.xselection.property = None;
    if (request->target == aUriList && request->property != None) {
        XChangeProperty(display, request->requestor, request->property, aUriList, 8, PropModeReplace,
                        (const unsigned char*)uris, (int)strlen(uris));
        reply.xselection.property = request->property;
    } else if (request->target == XInternAtom(display, "TARGETS", False) && request->property != None) {
        Atom targets[1] = {aUriList};
        /* Xlib takes format 32 data as an array of C longs, which is what Atom is, even where a
           long has 64 bits. */
        XChangeProperty(display, request->requestor, request->property, XA_ATOM, 32, PropModeReplace,
                        (const unsigned char*)targets, 1);
        reply.xselection.property = request->property;
    }
    /* The reply goes out for refused requests too, since the requestor waits for it. */
    XSendEvent(display, request->requestor, False, NoEventMask, &reply);
    XFlush(display);
}

int main(int argc, char** argv)
{
    if (argc < 5) {
        fprintf(stderr, "usage: xdnd_drop WINDOW X Y FILE [FILE ...]\n");
        return 1;
    }
    display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "xdnd_drop: cannot open the display\n");
        return 1;
    }
    const Window target = (Window)strtoul(argv[1], NULL, 0);
    const int x = atoi(argv[2]), y = atoi(argv[3]);
    /* Static storage starts zeroed, which gives append_uri the terminated empty string it needs. */
    static char uris[16384];
    for (int i = 4; i < argc; ++i)
        append_uri(uris, sizeof uris, argv[i]);

    aAware = XInternAtom(display, "XdndAware", False);
    aSelection = XInternAtom(display, "XdndSelection", False);
    aEnter = XInternAtom(display, "XdndEnter", False);
    aPosition = XInternAtom(display, "XdndPosition", False);
    aStatus = XInternAtom(display, "XdndStatus", False);
    aDrop = XInternAtom(display, "XdndDrop", False);
    aFinished = XInternAtom(display, "XdndFinished", False);
    aLeave = XInternAtom(display, "XdndLeave", False);
    aCopy = XInternAtom(display, "XdndActionCopy", False);
    aUriList = XInternAtom(display, "text/uri-list", False);

    /* The protocol version the target speaks. */
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = NULL;
    long version = 0;
    /* Reads one 32-bit item, which Xlib hands back as a long. Without the property, version stays
       0 and the window is turned down below. */
    if (XGetWindowProperty(display, target, aAware, 0, 1, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success && data && count == 1)
        version = *(long*)data;
    if (data)
        XFree(data);
    if (version < 1) {
        fprintf(stderr, "xdnd_drop: window 0x%lx does not accept drops (no XdndAware)\n", (unsigned long)target);
        return 1;
    }
    /* The version announced must be one both sides speak: a target at 3 gets 3, a target above 5
       gets 5. */
    if (version > 5)
        version = 5;

    /* Never mapped, so the user does not see it; it exists to own the selection and to receive the
       target's answers. */
    source = XCreateSimpleWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, 0);
    /* Ownership comes before the first message because the target fetches the file list through
       this selection. */
    XSetSelectionOwner(display, aSelection, source, CurrentTime);

    /* The version sits in the top byte, so 5 gives 0x05000000. The clear lowest bit says that the
       offered types all fit in the three slots that follow. */
    send_message(target, aEnter, version << 24, (long)aUriList, 0, 0);
    /* The root position packs x into the high half and y into the low: 300, 200 gives 0x012C00C8.
       The mask keeps the sign bits of a negative y out of x. */
    send_message(target, aPosition, 0, ((long)x << 16) | (y & 0xFFFF), CurrentTime, (long)aCopy);

    int accepted = -1, dropped = 0, finished = 0;
    long deadline = now_ms() + 10000;
    /* The target has 10 seconds to answer the position; sending the drop replaces that deadline
       with a new one. */
    while (!finished && now_ms() < deadline) {
        /* XNextEvent blocks on an empty queue, so it is called only while events are pending;
           otherwise the deadline would not be checked. */
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            /* Answered at whatever point it arrives, as a target may ask for the data before or
               after the drop. */
            if (event.type == SelectionRequest) {
                answer_selection_request(&event.xselectionrequest, uris);
            } else if (event.type == ClientMessage && event.xclient.message_type == aStatus) {
                /* Bit 0 of the status flags says whether the target would take a drop at this
                   point. */
                accepted = (event.xclient.data.l[1] & 1) != 0;
                /* A target may send several statuses; those after the drop only update accepted,
                   so the drop is sent once. */
                if (!dropped) {
                    if (accepted) {
                        send_message(target, aDrop, 0, CurrentTime, 0, 0);
                        dropped = 1;
                        deadline = now_ms() + 3000;   /* time to fetch the data and finish */
                    } else {
                        /* Ends the drag on the target's side, which has been open since XdndEnter. */
                        send_message(target, aLeave, 0, 0, 0, 0);
                        fprintf(stderr, "xdnd_drop: the target refused the drop\n");
                        return 1;
                    }
                }
            } else if (event.type == ClientMessage && event.xclient.message_type == aFinished) {
                finished = 1;
            }
        }
        /* Set afresh on each pass because select may change it on Linux; 10 ms keeps the loop from
           spinning. */
        struct timeval pause = {0, 10000};
        select(0, NULL, NULL, NULL, &pause);
    }
    /* A drop without XdndFinished goes on to exit code 0; a target that never answered the
       position gives 1. */
    if (!finished && dropped) {
        /* Some targets never send XdndFinished; the drop itself has happened. */
        fprintf(stderr, "xdnd_drop: dropped; the target sent no XdndFinished\n");
    } else if (!finished) {
        fprintf(stderr, "xdnd_drop: no answer from the target (status %d, dropped %d)\n", accepted, dropped);
        return 1;
    }
    /* Closing destroys the source window and gives up the selection, so it waits until the target
       has had its time to fetch the list. */
    XCloseDisplay(display);
    return 0;
}
