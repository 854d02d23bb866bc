#pragma once

#include "Tarvo/Services/DesktopBackend.h"

#include <memory>
#include <utility>

using Screens = std::shared_ptr<QList<WallpaperScreen>>;

// A desktop backend on screens the test chooses (and may change).
template<typename Backend>
class OnScreens final : public Backend
{
public:
    template<typename... Args>
    explicit OnScreens(Screens screens, Args&&... args) : Backend(std::forward<Args>(args)...), m_screens(std::move(screens))
    {
    }
    QList<WallpaperScreen> screens() const override { return *m_screens; }

private:
    Screens m_screens;
};
