// The update feed and the promotion manifest, in the feed's form and the
// cache's: any bytes decode or are refused, and a manifest that decodes is
// cached and read back the same.
#include "FuzzCheck.h"
#include "core/PromotionManifest.h"
#include "core/TarvoRelease.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<TarvoRelease> release = TarvoRelease::decode(bytes)) {
        (void)TarvoRelease::isOfficial(release->url, QStringLiteral("tarvo.example"));
        (void)release->isNewer(QStringLiteral("1.2.3"));
    }
    using Form = PromotionManifest::DateForm;
    for (const Form form : {Form::iso8601, Form::secondsSince2001}) {
        const std::optional<PromotionManifest> manifest = PromotionManifest::decode(bytes, form);
        if (!manifest)
            continue;
        const std::optional<PromotionManifest> cached
            = PromotionManifest::decode(manifest->encoded(Form::secondsSince2001), Form::secondsSince2001);
        TARVO_FUZZ_CHECK(cached.has_value() && *cached == *manifest);
    }
    return 0;
}
