#pragma once
// A tarnixio::Api for the application's tests: every export answers with its
// failure value (no board) unless the test sets an answer, and every call is
// recorded by name with its integer arguments.

#include <map>
#include <string>
#include <vector>

#include "binding/export_table.h"
#include "binding/tarnixio_api.h"

namespace korvan::app::testing {

struct ApiCall {
    std::string name;
    std::vector<std::int32_t> args;
    friend bool operator==(const ApiCall&, const ApiCall&) = default;
};

class FakeTarnixio final : public tarnixio::Api {
  public:
    // From now on the export answers `value` instead of its failure value.
    void answer(const std::string& name, std::int32_t value) { answers_[name] = value; }
    // A board that answers every call with success (1).
    void boardPresent() {
        for (const auto& e : tarnixio::kExports) answers_[std::string(e.name)] = 1;
    }

    const std::vector<ApiCall>& calls() const { return calls_; }
    std::vector<std::string> callNames() const {
        std::vector<std::string> names;
        for (const auto& c : calls_) names.push_back(c.name);
        return names;
    }
    void clearCalls() { calls_.clear(); }

    std::int32_t openhw(std::int32_t b) override { return rec("openhw", {b}); }
    std::int32_t closehw(std::int32_t b) override { return rec("closehw", {b}); }
    std::int32_t wrzqb(std::int32_t a, std::int32_t v, std::int32_t b) override {
        return rec("wrzqb", {a, v, b});
    }
    std::int32_t rdzqb(std::int32_t a, std::int32_t b) override { return rec("rdzqb", {a, b}); }
    std::int32_t rdzq(std::int32_t a, std::uint8_t*, const std::int32_t* n,
                      std::int32_t b) override {
        return rec("rdzq", {a, *n, b});
    }
    std::int32_t wrzq(std::int32_t a, const std::uint8_t*, const std::int32_t* n,
                      std::int32_t b) override {
        return rec("wrzq", {a, *n, b});
    }
    std::int32_t wrOffset(std::int32_t s, std::int32_t v, std::int32_t b) override {
        return rec("wrOffset", {s, v, b});
    }
    std::int32_t isConfig(std::int32_t b) override { return rec("isConfig", {b}); }
    std::int32_t runLa(std::int32_t b) override { return rec("runLa", {b}); }
    std::int32_t isLaTriged(std::int32_t b) override { return rec("isLaTriged", {b}); }
    std::int32_t isLaStoped(std::int32_t b) override { return rec("isLaStoped", {b}); }
    std::int32_t ioOutPutCtrl(std::int32_t v, std::int32_t b) override {
        return rec("ioOutPutCtrl", {v, b});
    }
    std::int32_t ioOutPutData(std::int32_t v, std::int32_t b) override {
        return rec("ioOutPutData", {v, b});
    }
    std::int32_t setLaClk(std::int32_t c, std::int32_t b) override {
        return rec("setLaClk", {c, b});
    }
    std::int32_t closeLaClk(std::int32_t b) override { return rec("closeLaClk", {b}); }
    std::int32_t userTrig(std::int32_t b) override { return rec("userTrig", {b}); }
    std::int32_t setLaDepth(std::int32_t d, std::int32_t s, std::int32_t b) override {
        return rec("setLaDepth", {d, s, b});
    }
    std::int32_t readLaData(std::uint8_t*, std::int32_t n, std::int32_t p,
                            std::int32_t b) override {
        return rec("readLaData", {n, p, b});
    }
    std::int32_t setLaTrigData(std::int32_t p, std::int32_t m, std::int32_t b) override {
        return rec("setLaTrigData", {p, m, b});
    }
    std::int32_t setLaTrigPin(std::int32_t m, std::int32_t b) override {
        return rec("setLaTrigPin", {m, b});
    }
    std::int32_t closeDA(std::int32_t b) override { return rec("closeDA", {b}); }
    std::int32_t openDA(std::int32_t b) override { return rec("openDA", {b}); }
    std::int32_t setAwgClk(std::int32_t c, std::int32_t b) override {
        return rec("setAwgClk", {c, b});
    }
    std::int32_t writeWave(const float*, std::int32_t n, std::int32_t b) override {
        return rec("writeWave", {n, b});
    }
    std::int32_t runDso(std::int32_t b) override { return rec("runDso", {b}); }
    std::int32_t closeDsoClk(std::int32_t b) override { return rec("closeDsoClk", {b}); }
    std::int32_t isDsoTriged(std::int32_t b) override { return rec("isDsoTriged", {b}); }
    std::int32_t setDsoRange(std::int32_t c, std::int32_t m, std::int32_t b) override {
        return rec("setDsoRange", {c, m, b});
    }
    std::int32_t setDsoLevelTrig(std::int32_t l, std::int32_t b) override {
        return rec("setDsoLevelTrig", {l, b});
    }
    std::int32_t setDsoEdgeTrig(std::int32_t l, std::int32_t b) override {
        return rec("setDsoEdgeTrig", {l, b});
    }
    std::int32_t setDsoClk(std::int32_t c, std::int32_t b) override {
        return rec("setDsoClk", {c, b});
    }
    std::int32_t setDsoDepth(std::int32_t d, std::int32_t t, std::int32_t b) override {
        return rec("setDsoDepth", {d, t, b});
    }
    std::int32_t readDsoData(std::uint8_t*, std::int32_t n, std::int32_t p,
                             std::int32_t b) override {
        return rec("readDsoData", {n, p, b});
    }
    std::int32_t setDsoTrig(std::int32_t s, std::int32_t t, std::int32_t l,
                            std::int32_t b) override {
        return rec("setDsoTrig", {s, t, l, b});
    }
    std::int32_t isDone(std::int32_t b) override { return rec("isDone", {b}); }
    std::int32_t setForceTrig(std::int32_t b) override { return rec("setForceTrig", {b}); }
    std::int32_t setZoomRate(std::int32_t r1, std::int32_t r2) override {
        return rec("setZoomRate", {r1, r2});
    }
    std::int32_t setOffset(std::int32_t c1, std::int32_t c2, std::int32_t b) override {
        return rec("setOffset", {c1, c2, b});
    }
    std::int32_t setGND(std::int32_t f1, std::int32_t f2, std::int32_t i) override {
        return rec("setGND", {f1, f2, i});
    }
    std::int32_t setAC(std::int32_t f1, std::int32_t f2, std::int32_t i) override {
        return rec("setAC", {f1, f2, i});
    }
    std::int32_t setZoomRateHW(std::int32_t b) override { return rec("setZoomRateHW", {b}); }
    std::int32_t setStop(std::int32_t b) override { return rec("setStop", {b}); }
    std::int32_t upDataOffset(std::int32_t c, std::int32_t b) override {
        return rec("upDataOffset", {c, b});
    }
    std::int32_t getCh2Adj() override { return rec("getCh2Adj", {}); }
    std::int32_t rdOffset(std::uint8_t*, std::int32_t b) override { return rec("rdOffset", {b}); }

  private:
    std::int32_t rec(const char* name, std::vector<std::int32_t> args) {
        calls_.push_back({name, std::move(args)});
        if (const auto it = answers_.find(name); it != answers_.end()) return it->second;
        for (const auto& e : tarnixio::kExports)
            if (e.name == name) return e.failure;
        return 0;
    }

    std::map<std::string, std::int32_t> answers_;
    std::vector<ApiCall> calls_;
};

}  // namespace korvan::app::testing
