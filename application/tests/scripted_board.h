#pragma once
// A sampling board for the acquisition tests: every call is recorded by the
// FakeTarnixio inside (answers set there hold for all other exports), and on
// top of it the board
// - reports its trigger after a given number of polls of isDsoTriged (or
//   reports -1 from then on, a board that has gone away),
// - answers isDone with a chosen value,
// - delivers a scripted read-out into the caller's buffer on readDsoData.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "fake_tarnixio.h"

namespace korvan::app::testing {

class ScriptedBoard final : public tarnixio::Api {
  public:
    FakeTarnixio fake;

    ScriptedBoard() { fake.boardPresent(); }

    // isDsoTriged answers 0 for the next `polls` calls, then `answer` (1 a
    // trigger, -1 a board that cannot be read).
    void triggerAfterPolls(int polls, std::int32_t answer = 1) {
        pollsLeft_ = polls;
        triggerAnswer_ = answer;
    }
    // No trigger ever comes.
    void neverTrigger() { pollsLeft_ = -1; }
    void setIsDone(std::int32_t value) { isDone_ = value; }
    // readDsoData copies this into the buffer (as far as the read-out length
    // goes) and answers 1; without a shot it fails and leaves the buffer.
    void deliver(std::vector<std::uint8_t> shot) { shot_ = std::move(shot); }
    void removeShot() { shot_.reset(); }

    int polls() const { return polls_; }
    int reads() const { return reads_; }
    const std::uint8_t* lastReadBuffer() const { return lastReadBuffer_; }

    std::int32_t isDsoTriged(std::int32_t b) override {
        fake.isDsoTriged(b);
        ++polls_;
        if (pollsLeft_ < 0) return 0;
        if (pollsLeft_ > 0) {
            --pollsLeft_;
            return 0;
        }
        return triggerAnswer_;
    }
    std::int32_t isDone(std::int32_t b) override {
        fake.isDone(b);
        return isDone_;
    }
    std::int32_t readDsoData(std::uint8_t* buffer, std::int32_t n, std::int32_t pre,
                             std::int32_t b) override {
        fake.readDsoData(buffer, n, pre, b);
        ++reads_;
        lastReadBuffer_ = buffer;
        if (!shot_) return 0;
        const std::size_t length = std::min(shot_->size(), static_cast<std::size_t>(2 * n + 8));
        std::memcpy(buffer, shot_->data(), length);
        return 1;
    }

    // Everything else as the recording fake answers it.
    std::int32_t openhw(std::int32_t b) override { return fake.openhw(b); }
    std::int32_t closehw(std::int32_t b) override { return fake.closehw(b); }
    std::int32_t wrzqb(std::int32_t a, std::int32_t v, std::int32_t b) override {
        return fake.wrzqb(a, v, b);
    }
    std::int32_t rdzqb(std::int32_t a, std::int32_t b) override { return fake.rdzqb(a, b); }
    std::int32_t rdzq(std::int32_t a, std::uint8_t* p, const std::int32_t* n,
                      std::int32_t b) override {
        return fake.rdzq(a, p, n, b);
    }
    std::int32_t wrzq(std::int32_t a, const std::uint8_t* p, const std::int32_t* n,
                      std::int32_t b) override {
        return fake.wrzq(a, p, n, b);
    }
    std::int32_t wrOffset(std::int32_t s, std::int32_t v, std::int32_t b) override {
        return fake.wrOffset(s, v, b);
    }
    std::int32_t isConfig(std::int32_t b) override { return fake.isConfig(b); }
    std::int32_t runLa(std::int32_t b) override { return fake.runLa(b); }
    std::int32_t isLaTriged(std::int32_t b) override { return fake.isLaTriged(b); }
    std::int32_t isLaStoped(std::int32_t b) override { return fake.isLaStoped(b); }
    std::int32_t ioOutPutCtrl(std::int32_t v, std::int32_t b) override {
        return fake.ioOutPutCtrl(v, b);
    }
    std::int32_t ioOutPutData(std::int32_t v, std::int32_t b) override {
        return fake.ioOutPutData(v, b);
    }
    std::int32_t setLaClk(std::int32_t c, std::int32_t b) override { return fake.setLaClk(c, b); }
    std::int32_t closeLaClk(std::int32_t b) override { return fake.closeLaClk(b); }
    std::int32_t userTrig(std::int32_t b) override { return fake.userTrig(b); }
    std::int32_t setLaDepth(std::int32_t d, std::int32_t s, std::int32_t b) override {
        return fake.setLaDepth(d, s, b);
    }
    std::int32_t readLaData(std::uint8_t* p, std::int32_t n, std::int32_t pre,
                            std::int32_t b) override {
        return fake.readLaData(p, n, pre, b);
    }
    std::int32_t setLaTrigData(std::int32_t p, std::int32_t m, std::int32_t b) override {
        return fake.setLaTrigData(p, m, b);
    }
    std::int32_t setLaTrigPin(std::int32_t m, std::int32_t b) override {
        return fake.setLaTrigPin(m, b);
    }
    std::int32_t closeDA(std::int32_t b) override { return fake.closeDA(b); }
    std::int32_t openDA(std::int32_t b) override { return fake.openDA(b); }
    std::int32_t setAwgClk(std::int32_t c, std::int32_t b) override { return fake.setAwgClk(c, b); }
    std::int32_t writeWave(const float* w, std::int32_t n, std::int32_t b) override {
        return fake.writeWave(w, n, b);
    }
    std::int32_t runDso(std::int32_t b) override { return fake.runDso(b); }
    std::int32_t closeDsoClk(std::int32_t b) override { return fake.closeDsoClk(b); }
    std::int32_t setDsoRange(std::int32_t c, std::int32_t m, std::int32_t b) override {
        return fake.setDsoRange(c, m, b);
    }
    std::int32_t setDsoLevelTrig(std::int32_t l, std::int32_t b) override {
        return fake.setDsoLevelTrig(l, b);
    }
    std::int32_t setDsoEdgeTrig(std::int32_t l, std::int32_t b) override {
        return fake.setDsoEdgeTrig(l, b);
    }
    std::int32_t setDsoClk(std::int32_t c, std::int32_t b) override { return fake.setDsoClk(c, b); }
    std::int32_t setDsoDepth(std::int32_t d, std::int32_t t, std::int32_t b) override {
        return fake.setDsoDepth(d, t, b);
    }
    std::int32_t setDsoTrig(std::int32_t s, std::int32_t t, std::int32_t l,
                            std::int32_t b) override {
        return fake.setDsoTrig(s, t, l, b);
    }
    std::int32_t setForceTrig(std::int32_t b) override { return fake.setForceTrig(b); }
    std::int32_t setZoomRate(std::int32_t r1, std::int32_t r2) override {
        return fake.setZoomRate(r1, r2);
    }
    std::int32_t setOffset(std::int32_t c1, std::int32_t c2, std::int32_t b) override {
        return fake.setOffset(c1, c2, b);
    }
    std::int32_t setGND(std::int32_t f1, std::int32_t f2, std::int32_t i) override {
        return fake.setGND(f1, f2, i);
    }
    std::int32_t setAC(std::int32_t f1, std::int32_t f2, std::int32_t i) override {
        return fake.setAC(f1, f2, i);
    }
    std::int32_t setZoomRateHW(std::int32_t b) override { return fake.setZoomRateHW(b); }
    std::int32_t setStop(std::int32_t b) override { return fake.setStop(b); }
    std::int32_t upDataOffset(std::int32_t c, std::int32_t b) override {
        return fake.upDataOffset(c, b);
    }
    std::int32_t getCh2Adj() override { return fake.getCh2Adj(); }
    std::int32_t rdOffset(std::uint8_t* p, std::int32_t b) override { return fake.rdOffset(p, b); }

  private:
    int pollsLeft_ = 0;
    std::int32_t triggerAnswer_ = 1;
    std::int32_t isDone_ = 0;
    std::optional<std::vector<std::uint8_t>> shot_;
    int polls_ = 0;
    int reads_ = 0;
    const std::uint8_t* lastReadBuffer_ = nullptr;
};

}  // namespace korvan::app::testing
