#pragma once

#include "Tarvo/App/VisitorDriver.h"

#include <memory>

// One visitor controller (the yeti, the sleigh or the shooting stars) as the
// model drives it. Each controller has only the calls that make sense for it;
// the others stay the driver's do-nothing defaults.
template <typename Visitor>
class VisitorAdapter final : public VisitorDriver
{
public:
    explicit VisitorAdapter(std::unique_ptr<Visitor> visitor)
        : m_visitor(std::move(visitor))
    {
    }

    void update(bool enabled, bool reduceMotion) override { m_visitor->update(enabled, reduceMotion); }

    void hide() override
    {
        if constexpr (requires(Visitor& v) { v.hide(); })
            m_visitor->hide();
    }

    void stop() override
    {
        if constexpr (requires(Visitor& v) { v.stop(); })
            m_visitor->stop();
    }

    void restartIfRunning() override
    {
        if constexpr (requires(Visitor& v) { v.restartIfRunning(); })
            m_visitor->restartIfRunning();
    }

    void closeWindow() override
    {
        if constexpr (requires(Visitor& v) { v.closeWindow(); })
            m_visitor->closeWindow();
    }

    Visitor& visitor() { return *m_visitor; }

private:
    std::unique_ptr<Visitor> m_visitor;
};
