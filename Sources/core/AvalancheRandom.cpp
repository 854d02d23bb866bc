#include "core/AvalancheRandom.h"

#include <QRandomGenerator>

#include <limits>

namespace {

class SystemAvalancheRandom final : public AvalancheRandom
{
public:
    double unit() override
    {
        // Dividing by the largest value keeps both 0 and 1 reachable.
        return double(QRandomGenerator::global()->generate()) / double(std::numeric_limits<quint32>::max());
    }
};

} // namespace

AvalancheRandom& AvalancheRandom::system()
{
    static SystemAvalancheRandom random;
    return random;
}
