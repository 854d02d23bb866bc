/*
 * Forwards the login item switch to LaunchAtLogin's static functions through one stateless object,
 * which system() builds on first use and shares afterwards.
 */
#include "Tarvo/App/LoginItemSwitch.h"

#include "Tarvo/Model/LaunchAtLogin.h"

namespace {

class AutostartSwitch final : public LoginItemSwitch
{
public:
    bool isEnabled() const override { return LaunchAtLogin::isEnabled(); }
    bool set(bool enabled, QString* errorMessage) override { return LaunchAtLogin::set(enabled, errorMessage); }
};

} // namespace

LoginItemSwitch& LoginItemSwitch::system()
{
    static AutostartSwitch item;
    return item;
}
