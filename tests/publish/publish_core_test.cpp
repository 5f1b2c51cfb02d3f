// What the publisher sends, without a broker: the broker URL, the meter's
// name, the state message of a record, Home Assistant's configs and the
// position kept beside the logger file.
#include "publish/broker_url.h"
#include "publish/meter_id.h"
#include "publish/publish_position.h"
#include "publish/quantity.h"
#include "publish/state_payload.h"
#include "publish/topics.h"
#include "recorder/core/record_text.h"
#include "recorder/core/recorder_core.h"
#include "support/test_readings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

using namespace vt640;
using namespace vt640::publish;
using Json = nlohmann::json;
namespace fs = std::filesystem;

TEST(BrokerUrl, ReadsEachPartOfTheForm)
{
    struct Case {
        const char* url;
        bool tls;
        const char* user;
        const char* host;
        int port;
        const char* prefix;
    };
    const Case cases[] = {
        {"mqtt://broker", false, "", "broker", 1883, "vt640"},
        {"mqtts://broker.example.org", true, "", "broker.example.org", 8883, "vt640"},
        {"MQTT://logbox:1884/", false, "", "logbox", 1884, "vt640"},
        {"mqtt://meter@10.0.0.5:1883/site/north", false, "meter", "10.0.0.5", 1883, "site/north"},
        {"mqtts://a%40b@[::1]:8884/p", true, "a@b", "::1", 8884, "p"},
        {"mqtt://[fe80::1]/x", false, "", "fe80::1", 1883, "x"},
        {"mqtt://h/sal%C3%A9", false, "", "h", 1883, "sal\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        std::string why;
        const auto u = BrokerUrl::parse(c.url, &why);
        ASSERT_TRUE(u) << why;
        EXPECT_EQ(u->tls, c.tls);
        EXPECT_EQ(u->user, c.user);
        EXPECT_EQ(u->host, c.host);
        EXPECT_EQ(u->port, c.port);
        EXPECT_EQ(u->prefix, c.prefix);
    }
    EXPECT_EQ(BrokerUrl::parse("mqtt://[::1]:99")->endpoint(), "[::1]:99");
    EXPECT_EQ(BrokerUrl::parse("mqtt://h")->endpoint(), "h:1883");
}

TEST(BrokerUrl, RefusesWhatIsNoBrokerUrlAndSaysWhy)
{
    const std::pair<const char*, const char*> cases[] = {
        {"broker:1883", "is no broker URL"},
        {"http://broker", "unknown scheme 'http'"},
        {"mqtt://", "names no broker host"},
        {"mqtt://:1883", "names no broker host"},
        {"mqtt://host:", "without a port number"},
        {"mqtt://host:0", "not a number from 1 to 65535"},
        {"mqtt://host:65536", "not a number from 1 to 65535"},
        {"mqtt://host:99999999999999999999", "not a number from 1 to 65535"},
        {"mqtt://host:8x", "not a number"},
        {"mqtt://user:secret@host", "--mqtt-password-file"},
        {"mqtt://@host", "user name"},
        {"mqtt://u%zz@host", "user name"},
        {"mqtt://ho st", "host name 'ho st'"},
        {"mqtt://-host", "host name"},
        {"mqtt://[::1", "does not close"},
        {"mqtt://[::1]x", "after the IPv6 address"},
        {"mqtt://[zz]", "no IPv6 address"},
        {"mqtt://host/a/+/b", "wildcard"},
        {"mqtt://host/a#b", "fragment"},
        {"mqtt://host/a?b=1", "query"},
        {"mqtt://host/$SYS", "begins with '$'"},
        {"mqtt://host/a//b", "empty level"},
        {"mqtt://host/a%00b", "not valid"},
        {"mqtt://host/\xC3", "not valid UTF-8"},
    };
    for (const auto& [url, says] : cases) {
        SCOPED_TRACE(url);
        std::string why;
        EXPECT_FALSE(BrokerUrl::parse(url, &why));
        EXPECT_NE(why.find(says), std::string::npos) << why;
    }
    // The password never comes back in a message.
    for (const char* url : {"mqtt://user:hunter2@host", "mqtt://user:hunter2@host/a?b", "xx://u:hunter2@h"}) {
        std::string why;
        EXPECT_FALSE(BrokerUrl::parse(url, &why));
        EXPECT_EQ(why.find("hunter2"), std::string::npos) << why;
    }
}

TEST(MeterId, IsOneTopicLevelFromHostAndPort)
{
    EXPECT_EQ(meterIdFor("logbox", "COM5"), "logbox-com5");
    EXPECT_EQ(meterIdFor("Logbox", "/dev/serial/by-id/usb-FTDI_FT232R_A1B2-if00-port0"),
              "logbox-usb-ftdi-ft232r-a1b2-if00-port0");
    EXPECT_EQ(meterIdFor("", "/dev/ttyUSB0"), "localhost-ttyusb0");
    EXPECT_EQ(meterIdFor("box #1/+", "demo"), "box-1-demo");
    const std::string id = meterIdFor(std::string(300, 'h'), std::string(300, 'p'));
    EXPECT_TRUE(isValidMeterId(id)) << id;
    for (const std::string& bad :
         std::vector<std::string>{"", "a b", "a/b", "a+", "#", "\xC3\xA9", std::string(65, 'x')})
        EXPECT_FALSE(isValidMeterId(bad)) << bad;
    EXPECT_TRUE(isValidMeterId("Kitchen_Meter-2"));
}

namespace {

TBRecord recordOf(const MeterReading& reading)
{
    RecorderCore core;
    const auto record = core.makeRecord(reading);
    EXPECT_TRUE(record);
    return record.value_or(TBRecord{});
}

Json stateOf(const TBRecord& record, std::int64_t seq = 7)
{
    // 2026-12-08 13:05:09.300 UTC, shown at UTC+01:00.
    return Json::parse(statePayload(record, seq, ZonedInstant{1796735109300, 60}, ZonedInstant{}));
}

} // namespace

TEST(StatePayload, CarriesTheRecordInBaseUnitsWithItsTime)
{
    const Json kw =
        stateOf(recordOf(test::completedReading("1.500", "3", code::ActivePower1, status::ALags, "0.95", "PF")));
    EXPECT_EQ(kw["time"], "2026-12-08T14:05:09.300+01:00");
    EXPECT_EQ(kw["utc_ms"], 1796735109300);
    EXPECT_EQ(kw["seq"], 7);
    EXPECT_EQ(kw["quantity"], "power");
    EXPECT_EQ(kw["function"], "Active power, single phase");
    EXPECT_EQ(kw["value"], 1500.0); // 1.500 kW in watts
    EXPECT_EQ(kw["unit"], "W");
    EXPECT_EQ(kw["prefix"], "k");
    EXPECT_EQ(kw["main_text"], "1.500");
    EXPECT_EQ(kw["sub_text"], "0.95");
    EXPECT_EQ(kw["sub_label"], "PF");
    EXPECT_EQ(kw["pf"], 0.95);
    EXPECT_EQ(kw["energy_kwh"], 0.0);
    EXPECT_EQ(kw["ac_dc"], "AC");
    EXPECT_EQ(kw["current"], "lags");
    EXPECT_EQ(kw["overload"], false);

    // The float the record holds, as its shortest decimal.
    const Json v = stateOf(recordOf(test::completedReading("12.34", "0", code::DcVolts)));
    EXPECT_EQ(v.dump().find("12.34000"), std::string::npos) << v.dump();
    EXPECT_EQ(v["value"], 12.34);
    EXPECT_EQ(v["pf"], nullptr);
    EXPECT_EQ(v["energy_kwh"], nullptr); // "----"
    EXPECT_EQ(v["current"], nullptr);

    // A status display has no value; an overload has its stand-in, marked.
    EXPECT_EQ(stateOf(recordOf(test::completedReading("PAUS", "0", code::DcVolts)))["value"], nullptr);
    const Json ol = stateOf(recordOf(test::completedReading("OL", "0", code::DcVolts)));
    EXPECT_EQ(ol["value"], 6.6);
    EXPECT_EQ(ol["overload"], true);

    // Resistance in ohms (the record keeps "W"); marks of a three-phase reading.
    const Json ohm = stateOf(recordOf(test::completedReading("1.000", "3", code::Ohms)));
    EXPECT_EQ(ohm["unit"], "\u03A9");
    const Json three = stateOf(recordOf(test::completedReading(
        "2.00", "0", code::AcAmps, status::PhaseMarks | status::L1 | status::L3 | status::FourWire | status::Hold)));
    EXPECT_EQ(three["phases"], Json::array({"L1", "L3"}));
    EXPECT_EQ(three["wires"], "4W");
    EXPECT_EQ(three["hold"], true);
    EXPECT_EQ(three["peak"], false);
}

TEST(StatePayload, TimeIsRfc3339WithTheRecordsOffsetOrThePublishingTime)
{
    const TBRecord r = recordOf(test::completedReading("1.234", "0", code::DcVolts));
    const ZonedInstant published{1796735109300, 60};
    EXPECT_EQ(Json::parse(statePayload(r, 0, std::nullopt, published))["time"], "2026-12-08T14:05:09.300+01:00");
    // Either side of a change of offset, the record's own instant steps on.
    EXPECT_EQ(Json::parse(statePayload(r, 0, ZonedInstant{1792889400000, 120}, published))["time"],
              "2026-10-25T02:50:00.000+02:00");
    EXPECT_EQ(Json::parse(statePayload(r, 0, ZonedInstant{1792890000000, 60}, published))["time"],
              "2026-10-25T02:00:00.000+01:00");
    // A stamp that cannot be a time is no stamp.
    EXPECT_EQ(Json::parse(statePayload(r, 0, ZonedInstant{std::int64_t{1} << 62, 0}, published))["utc_ms"],
              1796735109300);
    EXPECT_EQ(Json::parse(statePayload(r, 0, ZonedInstant{0, 24 * 60}, published))["utc_ms"], 1796735109300);
}

TEST(StatePayload, AnyBytesOfARecordGiveValidJson)
{
    TBRecord r;
    unsigned char bytes[sizeof r];
    std::memset(bytes, 0xC3, sizeof bytes); // no NUL anywhere, no valid UTF-8
    std::memcpy(static_cast<void*>(&r), bytes, sizeof r);
    r.head.value = std::numeric_limits<float>::quiet_NaN();
    const Json j = Json::parse(statePayload(r, 1, std::nullopt, ZonedInstant{}));
    EXPECT_EQ(j["value"], nullptr);
    EXPECT_EQ(j["quantity"], nullptr);
    EXPECT_EQ(j["main_text"], "????????");
}

TEST(Discovery, OneSensorPerUnitWithTheKeysHomeAssistantNeeds)
{
    const Topics topics{"site/a", "logbox-com5", "homeassistant"};
    std::size_t n = 0;
    const Quantity* const* all = allQuantities(&n);
    std::set<std::string> uniqueIds;
    std::set<std::string> units;
    for (std::size_t i = 0; i < n; ++i) {
        const Quantity& q = *all[i];
        SCOPED_TRACE(std::string(q.key));
        EXPECT_EQ(topics.config(q), "homeassistant/sensor/vt640_logbox-com5/" + std::string(q.key) + "/config");
        const Json c = Json::parse(discoveryConfig(topics, q, "1.2.3"));
        EXPECT_EQ(c["state_topic"], "site/a/logbox-com5/state");
        EXPECT_EQ(c["availability"][0]["topic"], "site/a/logbox-com5/availability");
        EXPECT_TRUE(uniqueIds.insert(c["unique_id"]).second);
        EXPECT_EQ(c["device"]["identifiers"], Json::array({"vt640_logbox-com5"}));
        EXPECT_EQ(c["device"]["model"], "Vt640");
        EXPECT_EQ(c["device"]["sw_version"], "1.2.3");
        EXPECT_TRUE(c.contains("value_template"));
        if (!q.unit.empty()) {
            EXPECT_TRUE(units.insert(c["unit_of_measurement"]).second) << "two sensors share a unit";
        }
    }
    // The classes and units Home Assistant expects.
    const std::map<std::string, std::pair<std::string, std::string>> expected{
        {"voltage", {"voltage", "V"}},
        {"current", {"current", "A"}},
        {"power", {"power", "W"}},
        {"apparent_power", {"apparent_power", "VA"}},
        {"reactive_power", {"reactive_power", "var"}},
        {"frequency", {"frequency", "Hz"}},
        {"temperature_c", {"temperature", "\u00B0C"}},
        {"temperature_f", {"temperature", "\u00B0F"}},
    };
    for (std::size_t i = 0; i < n; ++i) {
        const Json c = Json::parse(discoveryConfig(topics, *all[i], "1"));
        if (const auto e = expected.find(std::string(all[i]->key)); e != expected.end()) {
            EXPECT_EQ(c["device_class"], e->second.first);
            EXPECT_EQ(c["unit_of_measurement"], e->second.second);
            EXPECT_EQ(c["state_class"], "measurement");
        }
    }
    // The energy dashboard's form, exactly.
    const Json e = Json::parse(discoveryConfig(topics, energy(), "1"));
    EXPECT_EQ(e["device_class"], "energy");
    EXPECT_EQ(e["state_class"], "total_increasing");
    EXPECT_EQ(e["unit_of_measurement"], "kWh");
    const Json pf = Json::parse(discoveryConfig(topics, powerFactor(), "1"));
    EXPECT_EQ(pf["device_class"], "power_factor");
    EXPECT_FALSE(pf.contains("unit_of_measurement"));
}

TEST(Discovery, ARecordNamesTheQuantitiesItHasValuesFor)
{
    const auto names = [](const TBRecord& r) {
        std::vector<std::string> keys;
        const RecordQuantities q = quantitiesOf(r);
        for (int i = 0; i < q.count; ++i)
            keys.emplace_back(q.items[i]->key);
        return keys;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names(recordOf(test::completedReading("1.500", "3", code::ActivePower1, 0, "0.95", "PF"))),
              (V{"power", "power_factor", "energy"}));
    EXPECT_EQ(names(recordOf(test::completedReading("230.0", "0", code::AcVolts))), (V{"voltage"}));
    EXPECT_EQ(names(recordOf(test::completedReading("25C", "0", code::DegreesC))), (V{"temperature_c"}));
    EXPECT_EQ(names(recordOf(test::completedReading("77F", "0", code::DegreesF))), (V{"temperature_f"}));
    EXPECT_EQ(names(TBRecord{}), V{});
}

TEST(PublishPosition, IsWrittenWholeAndReadBackOnlyWhenItIsOne)
{
    const fs::path dir = fs::temp_directory_path() / ("vt640-position-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = PublishPosition::pathFor((dir / "run.640").string());
    EXPECT_EQ(path, (dir / "run.640.mqtt").string());

    int error = 0;
    EXPECT_FALSE(PublishPosition::read(path, &error));
    EXPECT_EQ(error, ENOENT);
    const PublishPosition p{41, "h:1883", "vt640/x/state"};
    ASSERT_TRUE(p.write(path));
    const auto back = PublishPosition::read(path, &error);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->acked, 41);
    EXPECT_EQ(back->broker, "h:1883");
    EXPECT_EQ(back->topic, "vt640/x/state");
    EXPECT_EQ(fs::directory_iterator(dir)->path(), path) << "a temporary file was left";

    for (const std::string& bad :
         std::vector<std::string>{"", "41", "{}", "[1]", R"({"acked_seq":-2,"broker":"","topic":""})",
                                  R"({"acked_seq":"4","broker":"","topic":""})", std::string(5000, '{')}) {
        std::ofstream(path, std::ios::trunc) << bad;
        EXPECT_FALSE(PublishPosition::read(path, &error)) << bad;
        EXPECT_EQ(error, 0);
    }
    // A link planted at the name is neither followed nor written through.
    fs::remove(path);
    fs::create_symlink(dir / "elsewhere", path);
    EXPECT_FALSE(PublishPosition::read(path, &error));
    ASSERT_TRUE(p.write(path));
    EXPECT_FALSE(fs::exists(dir / "elsewhere"));
    EXPECT_FALSE(fs::is_symlink(path));
    fs::remove_all(dir);
}
