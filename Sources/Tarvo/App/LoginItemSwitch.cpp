#include "Tarvo/App/LoginItemSwitch.h"

#include "Tarvo/Model/LaunchAtLogin.h"

namespace {

class AutostartSwitch final : public LoginItemSwitch
{
public:
    bool isEnabled() const override { return LaunchAtLogin::isEnabled(); }
    void set(bool enabled) override { LaunchAtLogin::set(enabled); }
};

} // namespace

LoginItemSwitch& LoginItemSwitch::system()
{
    static AutostartSwitch item;
    return item;
}
