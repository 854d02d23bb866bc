#include "Tarvo/Model/LaunchAtLogin.h"

#include "platform/login/LoginItem.h"

bool LaunchAtLogin::set(bool enabled, QString* errorMessage)
{
    LoginItem item = LoginItem::standard();
    return set(item, enabled, errorMessage);
}

bool LaunchAtLogin::set(LoginItem& item, bool enabled, QString* errorMessage)
{
    const bool isOn = item.status() == LoginItem::Status::enabled;
    if (enabled)
        return isOn || item.registerItem(errorMessage);
    return !isOn || item.unregisterItem(errorMessage);
}

bool LaunchAtLogin::isEnabled()
{
    return LoginItem::standard().status() == LoginItem::Status::enabled;
}
