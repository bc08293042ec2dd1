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

#define TARNIXIO_EXPORT(name, ordinal, failure, params, args) \
    std::int32_t name params override {                       \
        return rec(tarnixio::Export::name, recorded args);    \
    }
#include "binding/exports.def"

  private:
    // A call records its integers and the count behind a length by reference;
    // buffers are not recorded.
    static void keep(std::vector<std::int32_t>& kept, std::int32_t value) {
        kept.push_back(value);
    }
    static void keep(std::vector<std::int32_t>& kept, const std::int32_t* length) {
        if (length != nullptr) kept.push_back(*length);
    }
    static void keep(std::vector<std::int32_t>&, const void*) {}
    template <typename... Args>
    static std::vector<std::int32_t> recorded(Args... args) {
        std::vector<std::int32_t> kept;
        (keep(kept, args), ...);
        return kept;
    }

    std::int32_t rec(tarnixio::Export id, std::vector<std::int32_t> args) {
        const std::string name(tarnixio::exportInfo(id).name);
        calls_.push_back({name, std::move(args)});
        if (const auto it = answers_.find(name); it != answers_.end()) return it->second;
        return tarnixio::exportInfo(id).failure;
    }

    std::map<std::string, std::int32_t> answers_;
    std::vector<ApiCall> calls_;
};

}  // namespace korvan::app::testing
