#include "platform/x11/X11Monitors.h"

#include "platform/x11/X11Display.h"

#include <QScreen>

#include <xcb/randr.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct FreeReply
{
    void operator()(void* p) const { std::free(p); }
};

} // namespace

QRect X11Monitors::geometry(const QScreen* screen)
{
    if (!screen)
        return {};
    const QRect qt = screen->geometry();
    X11Display* display = X11Display::instance();
    if (!display)
        return qt;
    xcb_connection_t* c = display->connection();
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (!randr || !randr->present)
        return qt;
    std::unique_ptr<xcb_randr_get_monitors_reply_t, FreeReply> monitors(
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, display->root(), 1), nullptr));
    if (!monitors)
        return qt;

    std::vector<xcb_randr_monitor_info_t> infos;
    std::vector<xcb_get_atom_name_cookie_t> names;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
        infos.push_back(*it.data);
        names.push_back(xcb_get_atom_name(c, it.data->name));
    }
    const QByteArray wanted = screen->name().toUtf8();
    QRect found;
    for (size_t i = 0; i < infos.size(); ++i) {
        std::unique_ptr<xcb_get_atom_name_reply_t, FreeReply> name(xcb_get_atom_name_reply(c, names[i], nullptr));
        if (!name || !found.isNull())
            continue;
        const QByteArray text(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get()));
        if (text == wanted)
            found = QRect(infos[i].x, infos[i].y, infos[i].width, infos[i].height);
    }
    if (found.isNull())
        return qt;
    // Native pixels to Qt's logical ones.
    const double ratio = screen->devicePixelRatio();
    if (ratio == 1.0)
        return found;
    return QRect(int(std::lround(found.x() / ratio)), int(std::lround(found.y() / ratio)),
                 int(std::lround(found.width() / ratio)), int(std::lround(found.height() / ratio)));
}
