#pragma once

#include "Tarvo/Utilities/ResourceLocator.h"

#include <QString>

// Points the resource lookup at `root` for as long as it lives, and back at
// the installed resources when it goes, also when an assertion ends the test
// early.
class ScopedResourceRoot
{
public:
    explicit ScopedResourceRoot(const QString& root) { ResourceLocator::setRootForTesting(root); }
    ~ScopedResourceRoot() { ResourceLocator::setRootForTesting(QString()); }
    ScopedResourceRoot(const ScopedResourceRoot&) = delete;
    ScopedResourceRoot& operator=(const ScopedResourceRoot&) = delete;
};
