/*
 * Shares Qt's xcb connection to watch the root window and send requests that Qt does not offer.
 * Opening it finds the screen and root, interns the atoms, selects root events and installs a
 * native event filter, which from then on turns X events into Qt signals. The compositor is
 * tracked by the owner of its selection: announcements and the owner's destruction trigger a new
 * query, and a timer repeats it while there is none. Queries block for their reply; of the
 * requests, some flush at once and others wait for flush().
 */
#include "platform/x11/X11Display.h"

#include "platform/x11/X11Reply.h"
#include "core/LogCategories.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/dpms.h>
#include <xcb/screensaver.h>
#include <xcb/shape.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <cstdint>

#include <X11/Xlib.h> // last: its macros (None, Bool) would reach the headers above

namespace {

// Takes the screen from the display name: ":0.1" gives 1, ":0" gives 0. With an empty name, the
// null pointer makes xcb read $DISPLAY. A name that cannot be parsed counts as screen 0.
int defaultScreenNumber(const QByteArray& displayName)
{
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    if (xcb_parse_display(displayName.isEmpty() ? nullptr : displayName.constData(), &host, &display, &screen) == 0)
        screen = 0;
    // xcb allocates the host string and leaves it to the caller to free, hence the owning wrapper
    // although the host itself is not used.
    const X11Reply<char> ownedHost{host};
    return screen;
}

// Walks the screens in the connection's setup data, which the result points into, so it must not
// be freed. A number beyond the last screen gives null.
xcb_screen_t* screenOf(xcb_connection_t* connection, int number)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; it.rem; xcb_screen_next(&it), ++i) {
        if (i == number)
            return it.data;
    }
    return nullptr;
}

// XInput 2's XISelectEvents, written out from the protocol's description
// (Qt has the version negotiated on its connection already): one mask, for
// the master devices, on one window.
xcb_extension_t xinputExtension = {"XInputExtension", 0};
constexpr uint8_t xiSelectEventsOpcode = 46;
constexpr uint16_t xiAllMasterDevices = 1;
// These event numbers double as bit positions in the selection mask.
constexpr uint16_t xiRawButtonPress = 15;
constexpr uint16_t xiRawButtonRelease = 16;
constexpr uint16_t xiRawMotion = 17;

// The request as it goes over the wire, so field order and sizes are fixed. xcb fills in major,
// minor and length when sending.
struct XISelectEventsRequest
{
    uint8_t major;
    uint8_t minor;
    uint16_t length;
    uint32_t window;
    uint16_t maskCount;
    uint16_t pad;
    uint16_t deviceId;
    uint16_t maskLength; // in 4-byte units
    uint32_t mask;
};
// 1 + 1 + 2 + 4 + 5 * 2 - 2 + 4 = 20 bytes: any padding added by the compiler would shift the
// fields the server reads.
static_assert(sizeof(XISelectEventsRequest) == 20);

} // namespace

X11Display* X11Display::open()
{
    auto* app = qGuiApp;
    if (!app)
        return nullptr;
    auto* native = app->nativeInterface<QNativeInterface::QX11Application>();
    if (!native || !native->connection()) {
        qCWarning(lcX11).noquote() << "Not on an X11 display (platform" << QGuiApplication::platformName()
                                   << "): window levels, click-through and stacking are off";
        return nullptr;
    }
    if (xcb_connection_has_error(native->connection()) != 0) {
        qCWarning(lcX11) << "The X11 connection has failed: window levels, click-through and stacking are off";
        return nullptr;
    }
    // The display Qt was told to use ("-display" or $DISPLAY), as Xlib keeps its name.
    QByteArray name;
    // Without an Xlib display the name stays empty, and the screen number then comes from
    // $DISPLAY.
    if (Display* xlib = native->display())
        name = QByteArray(XDisplayString(xlib));
    auto* display = new X11Display(native->connection(), name, defaultScreenNumber(name));
    // The application owns the object. When it is deleted among the application's children,
    // QCoreApplication::instance() is already null, which is the case the destructor tests for.
    display->setParent(app);
    return display;
}

X11Display::X11Display(xcb_connection_t* connection, const QByteArray& name, int screenNumber)
    : m_connection(connection)
    , m_name(name)
    , m_screenNumber(screenNumber)
{
    xcb_screen_t* screen = screenOf(connection, screenNumber);
    if (!screen) {
        qCWarning(lcX11) << "X11 screen" << screenNumber << "not found; using screen 0";
        // Corrected before the atoms are interned, since the name of the compositor's selection
        // contains this number.
        m_screenNumber = 0;
        screen = screenOf(connection, 0);
    }
    m_root = screen ? screen->root : xcb_window_t(XCB_WINDOW_NONE);
    if (m_root == XCB_WINDOW_NONE)
        qCWarning(lcX11) << "The X11 server names no screen at all";
    m_atoms = X11Atoms::intern(connection, m_screenNumber);

    // The extension data is cached by xcb and belongs to the connection, so unlike a reply it is
    // not wrapped for freeing.
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    m_hasShape = shape && shape->present;
    if (!m_hasShape)
        qCWarning(lcX11) << "The X11 server has no SHAPE extension: clicks cannot pass through the overlay";

    // Root events are selected before the first owner query, so a compositor that starts after
    // that query is still noticed through its MANAGER message.
    selectRootEvents();
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_compositorPoll.setInterval(2000);
    connect(&m_compositorPoll, &QTimer::timeout, this, &X11Display::refreshCompositor);
    refreshCompositor();
    // refreshCompositor() returns before touching the timer when the owner it finds equals the
    // stored one, so a session that starts without a compositor needs the poll started here.
    if (!compositorActive())
        m_compositorPoll.start();
}

X11Display::~X11Display()
{
    // The application may already be tearing down its platform connection.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void X11Display::selectRootEvents()
{
    // Event masks are per client and Qt shares this connection, so add to the
    // mask Qt chose instead of replacing it. Maps, unmaps, moves and restacks
    // of every top-level window arrive as substructure events of the root.
    uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY
        | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // your_event_mask is the mask of this connection alone, which is the part the change below
    // would otherwise overwrite.
    if (const X11Reply<xcb_get_window_attributes_reply_t> attributes{
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, m_root), nullptr)})
        mask |= attributes->your_event_mask;
    else
        qCWarning(lcX11) << "Cannot read the root window's event mask; stacking and desktop changes may go unseen";
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
}

// Looks in the cache first and asks the server, with a blocking round trip, only for a new name. A
// failed request is cached as XCB_ATOM_NONE too, so it is not tried again.
xcb_atom_t X11Display::atom(const QByteArray& name)
{
    auto found = m_extraAtoms.constFind(name);
    if (found != m_extraAtoms.constEnd())
        return found.value();
    xcb_atom_t atom = XCB_ATOM_NONE;
    if (const X11Reply<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(name.size()), name.constData()), nullptr)})
        atom = reply->atom;
    m_extraAtoms.insert(name, atom);
    return atom;
}

// Compares the selection's present owner with the stored one and does nothing if they match, so it
// can be called from the timer and from events alike. When one compositor directly replaces
// another, the new owner is watched but no signal goes out, because the active state did not
// change.
void X11Display::refreshCompositor()
{
    xcb_window_t owner = XCB_WINDOW_NONE;
    if (const X11Reply<xcb_get_selection_owner_reply_t> reply{xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, m_atoms.compositorSelection), nullptr)})
        owner = reply->owner;
    if (owner == m_compositorOwner)
        return;
    // Read before the owner is overwritten, to compare old and new state at the end.
    const bool wasActive = compositorActive();
    m_compositorOwner = owner;
    if (owner != XCB_WINDOW_NONE) {
        // The owner window's destruction tells us the compositor has gone.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, owner, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    if (compositorActive())
        m_compositorPoll.stop();
    else
        m_compositorPoll.start();
    if (wasActive != compositorActive())
        Q_EMIT compositorChanged(compositorActive());
}

// Replaces this connection's whole mask on the window, with no merging as for the root. The
// checked request keeps an error out of the event queue, where the event filter would log it, and
// discarding the reply drops it. Nothing is flushed here.
void X11Display::selectEvents(xcb_window_t window, uint32_t mask)
{
    const xcb_void_cookie_t cookie =
        xcb_change_window_attributes_checked(m_connection, window, XCB_CW_EVENT_MASK, &mask);
    // The window may be gone already; that is no error worth a word.
    xcb_discard_reply(m_connection, cookie.sequence);
}

bool X11Display::selectScreenSaverEvents()
{
    const xcb_query_extension_reply_t* saver = xcb_get_extension_data(m_connection, &xcb_screensaver_id);
    if (!saver || !saver->present)
        return false;
    // The server assigns event numbers at run time. The event filter needs this base to recognise
    // the notification, and takes 0 as not selected.
    m_screenSaverEventBase = saver->first_event;
    xcb_screensaver_select_input(m_connection, m_root, XCB_SCREENSAVER_EVENT_NOTIFY_MASK);
    xcb_flush(m_connection);
    return true;
}

// winId() creates the native window if there is none yet, so calling this can have that side
// effect.
xcb_window_t X11Display::windowId(QWindow* window)
{
    return window ? xcb_window_t(window->winId()) : xcb_window_t(XCB_WINDOW_NONE);
}

// Configures the X window directly in device pixels, past Qt's logical geometry. An empty
// rectangle is skipped, as X11 rejects a width or height of 0.
void X11Display::placeWindow(QWindow* window, const QRect& device)
{
    const xcb_window_t id = windowId(window);
    if (id == XCB_WINDOW_NONE || device.isEmpty())
        return;
    // The values must follow the order of the mask bits: x, y, width, height. A negative position
    // survives the cast: -10 becomes 0xFFFFFFF6, whose low 16 bits the server reads as -10 again.
    const uint32_t values[] = {uint32_t(device.x()), uint32_t(device.y()), uint32_t(device.width()),
                               uint32_t(device.height())};
    xcb_configure_window(m_connection, id,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    flush();
}

// Reads the setup data, so it costs no round trip. If no screen has this root, the result is an
// invalid size (-1 by -1).
QSize X11Display::rootSize() const
{
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(m_connection)); it.rem; xcb_screen_next(&it)) {
        if (it.data->root == m_root)
            return QSize(it.data->width_in_pixels, it.data->height_in_pixels);
    }
    return {};
}

xcb_window_t X11Display::selectionOwner(xcb_atom_t selection)
{
    // Atom 0 is no valid selection; asking for it would only bring back an error.
    if (selection == XCB_ATOM_NONE)
        return XCB_WINDOW_NONE;
    const X11Reply<xcb_get_selection_owner_reply_t> reply{
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, selection), nullptr)};
    return reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
}

// Reads from the start of the property without deleting it. maxLongs counts 4-byte units, so 1024
// reads at most 4096 bytes and anything longer is cut off.
X11Property X11Display::property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type, uint32_t maxLongs)
{
    X11Property out;
    // A window that has gone answers with an error, which is no news here.
    const X11Reply<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, name, type, 0, maxLongs), nullptr)};
    if (!reply || reply->type == XCB_ATOM_NONE)
        return out;
    // If the property has another type than the one asked for, the server reports the real type
    // and format but sends no bytes. Such a property exists here with empty data.
    out.exists = true;
    out.type = reply->type;
    out.format = reply->format;
    out.data = QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    return out;
}

// Sends both requests before waiting, so the two answers take one round trip. Gives nullopt for a
// window that is gone, unmapped or has an unmapped ancestor.
std::optional<QPoint> X11Display::viewableRootPosition(xcb_window_t window)
{
    const xcb_get_window_attributes_cookie_t attributesCookie = xcb_get_window_attributes(m_connection, window);
    const xcb_translate_coordinates_cookie_t originCookie =
        xcb_translate_coordinates(m_connection, window, m_root, 0, 0);
    const X11Reply<xcb_get_window_attributes_reply_t> attributes{
        xcb_get_window_attributes_reply(m_connection, attributesCookie, nullptr)};
    // Read even when the first reply failed, so that no reply is left uncollected on the
    // connection.
    const X11Reply<xcb_translate_coordinates_reply_t> origin{
        xcb_translate_coordinates_reply(m_connection, originCookie, nullptr)};
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || !origin)
        return std::nullopt;
    return QPoint(origin->dst_x, origin->dst_y);
}

void X11Display::sendToRoot(xcb_window_t window, xcb_atom_t type, const std::array<uint32_t, 5>& data)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    for (size_t i = 0; i < data.size(); ++i)
        event.data.data32[i] = data[i];
    // The redirect mask takes the message to the window manager. The notify mask also brings it
    // back to this connection, which is why the event filter swallows restack messages. The caller
    // has to flush.
    xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

// Replaces the whole type list with this one atom. The value is copied into the request, so
// passing the parameter's address is fine.
void X11Display::setWindowType(xcb_window_t window, xcb_atom_t type)
{
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, m_atoms.netWmWindowType, XCB_ATOM_ATOM, 32, 1,
                        &type);
}

// Either source is enough: an active screen saver answers at once, otherwise the monitors' power
// state decides. A missing extension or a failed reply counts as not blanked.
bool X11Display::screensBlanked()
{
    const xcb_query_extension_reply_t* saver = xcb_get_extension_data(m_connection, &xcb_screensaver_id);
    if (saver && saver->present) {
        if (const X11Reply<xcb_screensaver_query_info_reply_t> reply{
                xcb_screensaver_query_info_reply(m_connection, xcb_screensaver_query_info(m_connection, m_root), nullptr)};
            reply && reply->state == XCB_SCREENSAVER_STATE_ON)
            return true;
    }
    const xcb_query_extension_reply_t* dpms = xcb_get_extension_data(m_connection, &xcb_dpms_id);
    if (dpms && dpms->present) {
        if (const X11Reply<xcb_dpms_info_reply_t> reply{
                xcb_dpms_info_reply(m_connection, xcb_dpms_info(m_connection), nullptr)})
            return reply->state && reply->power_level != XCB_DPMS_DPMS_MODE_ON;
    }
    return false;
}

void X11Display::logError(const xcb_generic_error_t& error) const
{
    // The request is named by its codes: the major code is the core
    // request, or an extension's (the minor code then names its request).
    qCWarning(lcX11).nospace() << "X11 error " << int(error.error_code) << " for request " << int(error.major_code)
                               << "." << int(error.minor_code) << " (sequence " << error.sequence << ", resource 0x"
                               << Qt::hex << error.resource_id << ")";
}

void X11Display::flush()
{
    xcb_flush(m_connection);
}

// Turns raw pointer events on or off for the root window. The request is unchecked, so true means
// it was sent; a refusal by the server arrives later as an error in the event filter.
bool X11Display::selectPointerActivity(bool on)
{
    if (!m_connection || m_root == XCB_WINDOW_NONE)
        return false;
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(m_connection, &xinputExtension);
    if (!xinput || !xinput->present)
        return false;
    // Bits 15, 16 and 17 make 0x38000, which fits the single 4-byte mask word announced in the
    // request. A mask of 0 ends the selection.
    const uint32_t mask = on ? (1u << xiRawButtonPress) | (1u << xiRawButtonRelease) | (1u << xiRawMotion) : 0u;
    XISelectEventsRequest request{0, 0, 0, m_root, 1, 0, xiAllMasterDevices, 1, mask};
    const xcb_protocol_request_t protocol = {1, &xinputExtension, xiSelectEventsOpcode, 1};
    // xcb_send_request() uses the two entries before the pointer it is given for its own purposes,
    // so the request sits in the third and parts + 2 is passed.
    iovec parts[3];
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof(request);
    xcb_send_request(m_connection, 0, parts + 2, &protocol);
    xcb_flush(m_connection);
    // Generic events carry this opcode to name their extension; the event filter compares against
    // it.
    m_xinputOpcode = xinput->major_opcode;
    m_pointerActivitySelected = on;
    return true;
}

// Returning true hides an event from Qt. That happens for errors, restack messages and raw pointer
// events; everything else is signalled and passed on.
bool X11Display::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client: a client message (33) sent that way arrives
    // as 161 and is brought back to 33.
    const int type = event->response_type & ~0x80;
    switch (type) {
    case 0:
        // Taken here, so it is logged once, under our category.
        logError(*reinterpret_cast<const xcb_generic_error_t*>(event));
        return true;
    case XCB_PROPERTY_NOTIFY: {
        auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
        if (property->window != m_root) {
            Q_EMIT windowPropertyChanged(property->window, property->atom);
            break;
        }
        // A change of either property emits both signals, stackingChanged() first.
        if (property->atom == m_atoms.netClientListStacking || property->atom == m_atoms.netActiveWindow)
            Q_EMIT stackingChanged();
        Q_EMIT rootPropertyChanged(property->atom);
        break;
    }
    case XCB_CLIENT_MESSAGE: {
        auto* client = reinterpret_cast<xcb_client_message_event_t*>(event);
        // Our own restack requests to the window manager come back through
        // the root's substructure events; they name one of our windows, which
        // Qt would log as an unhandled message.
        if (client->type == m_atoms.netRestackWindow)
            return true;
        // A new selection owner announces itself with MANAGER on the root.
        if (client->window != m_root || client->type != m_atoms.manager || client->format != 32)
            break;
        // Item 1 is the selection and item 2 its new owner. The compositor state is refreshed
        // first, so receivers of the signal below already see it up to date.
        if (client->data.data32[1] == m_atoms.compositorSelection)
            refreshCompositor();
        Q_EMIT selectionAnnounced(client->data.data32[1], client->data.data32[2]);
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
        Q_EMIT windowConfigured(configure->window, configure->override_redirect);
        break;
    }
    case XCB_MAP_NOTIFY: {
        auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
        Q_EMIT windowMapped(map->window, map->override_redirect);
        break;
    }
    case XCB_UNMAP_NOTIFY: {
        auto* unmap = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
        Q_EMIT windowUnmapped(unmap->window);
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        auto* destroyed = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
        // The query finds either no owner, which starts the poll, or a successor that has already
        // taken the selection.
        if (destroyed->window == m_compositorOwner && m_compositorOwner != XCB_WINDOW_NONE)
            refreshCompositor();
        Q_EMIT windowDestroyed(destroyed->window);
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        auto* reparent = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
        Q_EMIT windowReparented(reparent->window);
        break;
    }
    case XCB_CIRCULATE_NOTIFY: {
        auto* circulate = reinterpret_cast<xcb_circulate_notify_event_t*>(event);
        Q_EMIT windowCirculated(circulate->window);
        break;
    }
    case XCB_GE_GENERIC: {
        auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event);
        // The opcode is 0 until pointer activity has been requested, and other extensions share
        // this event type.
        if (m_xinputOpcode == 0 || generic->extension != m_xinputOpcode)
            break;
        if (generic->event_type == xiRawMotion || generic->event_type == xiRawButtonPress ||
            generic->event_type == xiRawButtonRelease) {
            // Events already on their way when they were turned off are
            // dropped too: Qt asked for none of them.
            if (m_pointerActivitySelected)
                Q_EMIT pointerActivity();
            return true;
        }
        break;
    }
    default:
        // Tested here because the number is known only at run time and cannot be a case label.
        if (m_screenSaverEventBase != 0 && type == m_screenSaverEventBase + XCB_SCREENSAVER_NOTIFY)
            Q_EMIT screenSaverChanged();
        break;
    }
    return false;
}
