// The forecast service's answer: any body gives a snapshot or a reason.
#include "FuzzCheck.h"
#include "Tarvo/Weather/MetNorwayClient.h"
#include "core/Clock.h"

#include <cstddef>
#include <cstdint>

namespace {

// Time stands still, so an input that libFuzzer keeps gives the same result when it is run again.
class FixedClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC); }
    double monotonicSeconds() const override { return 0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FixedClock clock;
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    const ForecastResult result = MetNorwayClient::snapshot(body, {59.91, 10.75, QStringLiteral("Oslo")}, clock);
    // Exactly one side must hold: a snapshot without any reason, or at least one reason without a
    // snapshot. An empty result fails as well.
    TARVO_FUZZ_CHECK(result.snapshot.has_value() != (result.error.has_value() || result.decodingFailure.has_value()));
    if (result.snapshot) {
        // However many hours the body lists, the snapshot stays within the client's limit.
        TARVO_FUZZ_CHECK(result.snapshot->hourly.size() <= MetNorwayClient::maximumHours);
        (void)result.snapshot->encoded();
    }
    return 0;
}
