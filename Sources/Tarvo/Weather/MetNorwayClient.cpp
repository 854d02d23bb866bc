/*
 * Builds the request for a place's forecast and turns the JSON answer into a WeatherSnapshot.
 * forecast sends the request and hands the reply to a ForecastRequest with the place and the
 * limits. The bytes of an answer go through decode, where Decoder checks types and fills a list of
 * Step, and then through snapshot, which takes the present weather from the first step and the
 * hourly list from steps that are recent enough. Missing optional values get their defaults after
 * decoding, so a Step still shows what was absent.
 */
#include "Tarvo/Weather/MetNorwayClient.h"

#include "Tarvo/Model/AppConfig.h"
#include "Tarvo/Weather/ForecastHttpCache.h"
#include "core/Clock.h"
#include "core/JsonRead.h"
#include "core/WeatherKind.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrlQuery>

#include <cmath>

#ifndef TARVO_MET_HOST
#define TARVO_MET_HOST "api.met.no"
#endif

namespace {

// The parts of the service's answer that are read, decoded strictly: a
// required key must be there with its type, an optional one may be missing
// or null, and a wrong type anywhere fails the whole answer.
struct Next
{
    std::optional<QString> symbolCode;
    std::optional<double> precipitationAmount;
};

// time stays as text: decoding only asks that it is a string, and snapshot later skips a step
// whose time parseTime refuses, so an odd time does not fail the answer.
struct Step
{
    QString time;
    std::optional<double> airTemperature;
    std::optional<double> windSpeed;
    std::optional<Next> next1;
    std::optional<Next> next6;
};

// Works all or nothing: a helper that fails records its reason through fail, and its callers pass
// the empty result up until decode returns no value. The reason is then read with failure(). Use
// one Decoder for one body, since m_failure is not cleared between calls.
class Decoder
{
public:
    std::optional<QList<Step>> decode(const QByteArray& body)
    {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
        if (parseError.error != QJsonParseError::NoError)
            return fail(QStringLiteral("not JSON: ") + parseError.errorString());
        if (!document.isObject())
            return fail(QStringLiteral("the answer is not an object"));
        const auto properties = requiredObject(document.object(), QStringLiteral("properties"));
        if (!properties)
            return std::nullopt;
        const auto timeseries = JsonRead::member(*properties, QStringLiteral("timeseries"));
        if (!timeseries || !timeseries->isArray())
            return fail(QStringLiteral("properties.timeseries missing or not a list"));

        QList<Step> steps;
        const QJsonArray array = timeseries->toArray();
        steps.reserve(array.size());
        for (const QJsonValue& element : array) {
            if (!element.isObject())
                return fail(QStringLiteral("a time step is not an object"));
            const auto step = decodeStep(element.toObject());
            if (!step)
                return std::nullopt;
            steps.append(*step);
        }
        return steps;
    }

    QString failure() const { return m_failure; }

private:
    // nullopt_t converts to each optional type used here, so one line can record the reason and
    // return. For a nested optional it empties the outer level, which means failure, not absence.
    std::nullopt_t fail(const QString& why)
    {
        m_failure = why;
        return std::nullopt;
    }

    std::optional<QJsonObject> requiredObject(const QJsonObject& parent, const QString& key)
    {
        const auto value = JsonRead::member(parent, key);
        if (!value || !value->isObject())
            return fail(key + QStringLiteral(" missing or not an object"));
        return value->toObject();
    }

    // Absent (missing or null) gives an empty optional inside a good result;
    // a present value of the wrong type fails.
    std::optional<std::optional<QJsonObject>> optionalObject(const QJsonObject& parent, const QString& key)
    {
        const auto value = JsonRead::member(parent, key);
        // The empty inner optional is spelled out because a plain std::nullopt would empty the
        // outer one and read as a failure.
        if (!value)
            return std::optional<QJsonObject>();
        if (!value->isObject())
            return fail(key + QStringLiteral(" is not an object"));
        return std::optional<QJsonObject>(value->toObject());
    }

    std::optional<std::optional<double>> optionalNumber(const QJsonObject& parent, const QString& key)
    {
        const auto value = JsonRead::member(parent, key);
        if (!value)
            return std::optional<double>();
        const auto number = JsonRead::number(*value);
        if (!number || !std::isfinite(*number))
            return fail(key + QStringLiteral(" is not a number"));
        return std::optional<double>(*number);
    }

    std::optional<Step> decodeStep(const QJsonObject& object)
    {
        Step step;
        const auto time = JsonRead::member(object, QStringLiteral("time"));
        if (!time || !time->isString())
            return fail(QStringLiteral("time missing or not text"));
        step.time = time->toString();

        const auto data = requiredObject(object, QStringLiteral("data"));
        if (!data)
            return std::nullopt;
        const auto instant = requiredObject(*data, QStringLiteral("instant"));
        if (!instant)
            return std::nullopt;
        const auto details = requiredObject(*instant, QStringLiteral("details"));
        if (!details)
            return std::nullopt;
        const auto temperature = optionalNumber(*details, QStringLiteral("air_temperature"));
        const auto wind = optionalNumber(*details, QStringLiteral("wind_speed"));
        // Never used, but a wrong type still makes the answer unreadable.
        const auto humidity = optionalNumber(*details, QStringLiteral("relative_humidity"));
        // The outer optionals are tested here, so an absent air_temperature passes and leaves the
        // field empty, while a value that is not a number ends the decoding. All three are read
        // first; if several are wrong, failure() names the last.
        if (!temperature || !wind || !humidity)
            return std::nullopt;
        step.airTemperature = *temperature;
        step.windSpeed = *wind;

        const auto next1 = decodeNext(*data, QStringLiteral("next_1_hours"));
        const auto next6 = decodeNext(*data, QStringLiteral("next_6_hours"));
        if (!next1 || !next6)
            return std::nullopt;
        step.next1 = *next1;
        step.next6 = *next6;
        return step;
    }

    // Has three outcomes: no value for a failure, an empty Next when the block is absent, and a
    // filled one otherwise. Summary and details may each be absent, but a summary that is present
    // must carry symbol_code as text; the amount may be missing on its own.
    std::optional<std::optional<Next>> decodeNext(const QJsonObject& data, const QString& key)
    {
        const auto object = optionalObject(data, key);
        if (!object)
            return std::nullopt;
        if (!*object)
            return std::optional<Next>();
        Next next;
        const auto summary = optionalObject(**object, QStringLiteral("summary"));
        if (!summary)
            return std::nullopt;
        if (*summary) {
            const auto code = JsonRead::member(**summary, QStringLiteral("symbol_code"));
            if (!code || !code->isString())
                return fail(key + QStringLiteral(".summary.symbol_code missing or not text"));
            next.symbolCode = code->toString();
        }
        const auto details = optionalObject(**object, QStringLiteral("details"));
        if (!details)
            return std::nullopt;
        if (*details) {
            const auto amount = optionalNumber(**details, QStringLiteral("precipitation_amount"));
            if (!amount)
                return std::nullopt;
            next.precipitationAmount = *amount;
        }
        return std::optional<Next>(next);
    }

    QString m_failure;
};

std::optional<QString> symbolOf(const std::optional<Next>& next)
{
    return next ? next->symbolCode : std::nullopt;
}

// next6 is not consulted: its amount covers six hours and would overstate a single one. Without a
// one-hour amount the result is 0.0, the same as for a dry hour.
double oneHourPrecipitation(const Step& step)
{
    return step.next1 && step.next1->precipitationAmount ? *step.next1->precipitationAmount : 0.0;
}

} // namespace

// Defined here because Step is local to this file; the header only declares the name. Other code
// can still hold and release an answer through the shared_ptr, whose deleter is fixed where
// make_shared runs.
struct MetNorwayClient::DecodedAnswer
{
    // No value means decoding failed and failure says why; an empty list is a readable answer
    // without time steps.
    std::optional<QList<Step>> steps;
    QString failure;
};

QUrl MetNorwayClient::defaultServiceBase()
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral(TARVO_MET_HOST));
    return url;
}

MetNorwayClient::MetNorwayClient(QNetworkAccessManager& session, const Clock& clock, QUrl serviceBase)
    : m_session(session)
    , m_clock(clock)
    , m_serviceBase(std::move(serviceBase))
{
}

QUrl MetNorwayClient::forecastUrl(double latitude, double longitude) const
{
    QUrl url = m_serviceBase;
    url.setPath(QStringLiteral("/weatherapi/locationforecast/2.0/compact"));
    // QString::number ignores the locale: always a full stop, never "59,9100".
    QUrlQuery query;
    // Coordinates that agree to four decimals give the same URL and so can share a cached answer:
    // 10.75004 and 10.75 both become 10.7500.
    query.addQueryItem(QStringLiteral("lat"), QString::number(latitude, 'f', 4));
    query.addQueryItem(QStringLiteral("lon"), QString::number(longitude, 'f', 4));
    url.setQuery(query);
    return url;
}

QNetworkRequest MetNorwayClient::request(double latitude, double longitude) const
{
    QNetworkRequest request(forecastUrl(latitude, longitude));
    request.setHeader(QNetworkRequest::UserAgentHeader, AppConfig::userAgent());
    request.setRawHeader("Accept", "application/json");
    // Transfer time-out is an idle time-out: a slow but moving answer is fine.
    request.setTransferTimeout(m_transferTimeoutMs);
    // The service's Expires and Last-Modified apply through the session's cache.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
    // Follows redirects, but refuses one that leads from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

ForecastRequest* MetNorwayClient::forecast(double latitude, double longitude, const QString& cityName,
                                           QObject* context, ForecastRequest::Callback done) const
{
    QNetworkReply* reply = m_session.get(request(latitude, longitude));
    // The place travels beside the reply because a snapshot takes its city name and coordinates
    // from there, not from the answer.
    return new ForecastRequest(reply, {latitude, longitude, cityName}, m_clock, context, std::move(done),
                               {maximumAnswerBytes, m_totalTimeoutMs});
}

// The pattern fixes the layout, then QDate and QTime check the ranges, so month 13 or hour 24 is
// refused. For example, 2026-12-16T12:00:00+01:00 has 1 offset hour and 0 offset minutes, which
// makes 3600 seconds and the result 11:00:00 UTC. A minus sign makes the offset negative, so the
// UTC time is later than the written one.
std::optional<QDateTime> MetNorwayClient::parseTime(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(Z|([+-])(\\d{2}):(\\d{2}))$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    auto number = [&match](int group) { return match.capturedView(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    const QTime time(number(4), number(5), number(6));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSeconds = 0;
    if (match.capturedView(7) != QLatin1String("Z")) {
        const int hours = number(9);
        const int minutes = number(10);
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 3600 + minutes * 60) * (match.capturedView(8) == QLatin1String("-") ? -1 : 1);
    }
    return QDateTime(date, time, Qt::OffsetFromUTC, offsetSeconds).toUTC();
}

ForecastResult MetNorwayClient::snapshot(const QByteArray& body, const ForecastRequest::Place& place,
                                         const Clock& clock)
{
    // decode returns an object even when decoding fails, so the pointer can be dereferenced; the
    // failure is inside it.
    return snapshot(*decode(body), place, clock);
}

std::shared_ptr<const MetNorwayClient::DecodedAnswer> MetNorwayClient::decode(const QByteArray& body)
{
    Decoder decoder;
    auto answer = std::make_shared<DecodedAnswer>();
    answer->steps = decoder.decode(body);
    answer->failure = decoder.failure();
    return answer;
}

ForecastResult MetNorwayClient::snapshot(const DecodedAnswer& answer, const ForecastRequest::Place& place,
                                         const Clock& clock)
{
    const std::optional<QList<Step>>& steps = answer.steps;
    if (!steps)
        return ForecastResult::undecodable(answer.failure);
    if (steps->isEmpty())
        return ForecastResult::failure(WeatherError::noData);

    const QDateTime now = clock.now();
    // The first step stands for the present whatever its time; the age test below applies only to
    // the hourly list.
    const Step& first = steps->first();

    WeatherSnapshot result;
    result.cityName = place.cityName;
    result.latitude = place.latitude;
    result.longitude = place.longitude;
    result.temperatureC = first.airTemperature.value_or(0.0);
    // Only the coming hour names the present weather; the six-hour outlook
    // would describe the afternoon, not now.
    result.symbolCode = symbolOf(first.next1).value_or(QStringLiteral("cloudy"));
    // kind and isNight are both derived from symbolCode, so it has to be set, default included,
    // before them.
    result.kind = WeatherKind::from(result.symbolCode);
    result.windSpeed = first.windSpeed.value_or(0.0);
    result.precipitation = oneHourPrecipitation(first);
    result.fetchedAt = now;
    result.isNight = WeatherKind::isNight(result.symbolCode, now.toLocalTime().time().hour());

    // Keeps the step of the hour under way: at 12:30 the limit is 11:30, so 11:00 is dropped and
    // 12:00 stays. A step exactly one hour old is kept too.
    const QDateTime oldest = now.addSecs(-3600);
    for (const Step& step : *steps) {
        const std::optional<QDateTime> time = parseTime(step.time);
        if (!time || *time < oldest)
            continue;
        if (result.hourly.size() == maximumHours)
            break;
        HourlyForecast hour;
        hour.time = *time;
        hour.temperatureC = step.airTemperature.value_or(result.temperatureC);
        // Unlike the present weather, an hour may fall back on the six-hour symbol, for steps that
        // carry no one-hour symbol.
        hour.symbolCode = symbolOf(step.next1).value_or(symbolOf(step.next6).value_or(QStringLiteral("cloudy")));
        hour.kind = WeatherKind::from(hour.symbolCode);
        hour.precipitation = oneHourPrecipitation(step);
        result.hourly.append(hour);
    }
    // This is a success even with an empty hourly list, as when each step is too old; the current
    // values are still filled in.
    return ForecastResult::success(std::move(result));
}

void MetNorwayClient::enableHttpCache(QNetworkAccessManager& session, const QString& directory)
{
    // setCache would delete a cache already installed, so an existing one is left alone and a
    // second call does nothing.
    if (session.cache())
        return;
    auto* cache = new ForecastHttpCache(&session);
    cache->setCacheDirectory(directory.isEmpty() ? AppConfig::cachesDirectory() + QStringLiteral("/http") : directory);
    // A forecast answer is some tens of kilobytes; room for a few places.
    cache->setMaximumCacheSize(4 * 1024 * 1024);
    session.setCache(cache);
}
