#include "Tarvo/Model/LaunchAtLogin.h"

#include "Tarvo/Utilities/ResourceLocator.h"
#include "platform/login/LoginItem.h"

namespace {

// An installed copy takes over an entry that starts a copy in a build folder.
LoginItem standardItem()
{
    return LoginItem::standard(ResourceLocator::runsInstalled());
}

} // namespace

bool LaunchAtLogin::set(bool enabled, QString* errorMessage)
{
    LoginItem item = standardItem();
    return set(item, enabled, errorMessage);
}

bool LaunchAtLogin::set(LoginItem& item, bool enabled, QString* errorMessage)
{
    const LoginItem::Status status = item.status();
    if (enabled)
        return status == LoginItem::Status::enabled || item.registerItem(errorMessage);
    // An entry that still starts another copy is ours to remove as well.
    const bool starts = status == LoginItem::Status::enabled || status == LoginItem::Status::otherCopy;
    return !starts || item.unregisterItem(errorMessage);
}

bool LaunchAtLogin::isEnabled()
{
    return standardItem().status() == LoginItem::Status::enabled;
}
