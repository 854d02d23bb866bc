#pragma once

#include "Tarvo/App/ServiceDriver.h"

#include <memory>

// A background service of the online services (the update checker, the
// promotion store) as the model starts it; the screens reach the service
// itself through service().
template <typename Service>
class ServiceAdapter final : public ServiceDriver
{
public:
    explicit ServiceAdapter(std::unique_ptr<Service> service)
        : m_service(std::move(service))
    {
    }

    void start() override { m_service->start(); }

    Service& service() { return *m_service; }

private:
    std::unique_ptr<Service> m_service;
};
