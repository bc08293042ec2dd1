/*
 * tarnixio: acquisition library of the korvan cable-fault locator.
 *
 * Drives the sampling board behind the CH341 USB bridge (EPP mode), register by
 * register. The library is loaded at run time and bound by export name; ELF has
 * no ordinals, so the ordinal of each export is recorded here.
 *
 * Conventions
 *   - Every integer is 32-bit. `board` is the board index (0 = first board) and
 *     always comes last.
 *   - Results: 1 success / 0 failure where something is written; the value read
 *     or -1 where a register or status is returned.
 *   - Buffers belong to the caller; the library fills or reads them during the
 *     call and keeps no reference. A length by reference is read, never changed.
 *   - Every register operation resets the bridge and retries once before it
 *     fails. No call throws.
 *   - The bridge backend is chosen when a board is opened, from the environment
 *     variable TARNIXIO_BRIDGE: unset or "usb" = CH341 over libusb,
 *     "sim:PATH" = the simulator's board socket at PATH.
 *   - The only state kept between calls: the front-end register images, the
 *     calibrated offset tables and the table of open boards.
 */
#ifndef TARNIXIO_H
#define TARNIXIO_H

#include <stdint.h>

#if defined(TARNIXIO_BUILDING)
#define TARNIXIO_API __attribute__((visibility("default")))
#else
#define TARNIXIO_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Link and register primitives ------------------------------------- */
/* 101 */ TARNIXIO_API int32_t openhw(int32_t board);  /* 1 opened, 0 no board */
/* 102 */ TARNIXIO_API int32_t closehw(int32_t board); /* 1 closed an open board, 0 none open */
/* 103 */ TARNIXIO_API int32_t wrzqb(int32_t address, int32_t value,
                                     int32_t board);                  /* low bytes; 1/0 */
/* 104 */ TARNIXIO_API int32_t rdzqb(int32_t address, int32_t board); /* 0..255, -1 failed */
/* 105 */ TARNIXIO_API int32_t rdzq(int32_t address, uint8_t* buffer, const int32_t* length,
                                    int32_t board);
/* 106 */ TARNIXIO_API int32_t wrzq(int32_t address, const uint8_t* buffer, const int32_t* length,
                                    int32_t board);
/* Block transfers in chunks of 4096 bytes, then one chunk of the remainder
   (also when it is 0). 1/0; a negative length or a null buffer is refused. */
/* 107 */ TARNIXIO_API int32_t wrOffset(int32_t storeAddress, int32_t value, int32_t board);
/* Writes one value 0..1023 to an even address of the offset store, opening and
   closing the board itself. 1/0. */
/* 108 */ TARNIXIO_API int32_t isConfig(int32_t board); /* register 159, 0 when unreadable */

/* ---- Logic analyser and digital outputs ------------------------------- */
/* 200 */ TARNIXIO_API int32_t runLa(int32_t board);
/* 201 */ TARNIXIO_API int32_t isLaTriged(int32_t board); /* 1, 0, -1 failed */
/* 202 */ TARNIXIO_API int32_t isLaStoped(int32_t board); /* 1, 0, -1 failed */
/* 203 */ TARNIXIO_API int32_t ioOutPutCtrl(int32_t value,
                                            int32_t board); /* 1 when read back equal */
/* 204 */ TARNIXIO_API int32_t ioOutPutData(int32_t value,
                                            int32_t board); /* same registers as 203 */
/* 205 */ TARNIXIO_API int32_t setLaClk(int32_t clockCode,
                                        int32_t board); /* 1 for an unknown code */
/* 206 */ TARNIXIO_API int32_t closeLaClk(int32_t board);
/* 207 */ TARNIXIO_API int32_t userTrig(int32_t board); /* last read of register 183, -1 */
/* 208 */ TARNIXIO_API int32_t setLaDepth(int32_t depth, int32_t secondDepth, int32_t board);
/* 209 */ TARNIXIO_API int32_t readLaData(uint8_t* buffer, int32_t length, int32_t preTrigger,
                                          int32_t board);
/* buffer holds 2*length+8 bytes; 0 when the read start cannot be set or the
   samples cannot be read */
/* 210 */ TARNIXIO_API int32_t setLaTrigData(int32_t pattern, int32_t mode, int32_t board);
/* 211 */ TARNIXIO_API int32_t setLaTrigPin(int32_t mask, int32_t board);

/* ---- Pulse and waveform generator ------------------------------------- */
/* 301 */ TARNIXIO_API int32_t closeDA(int32_t board);
/* 302 */ TARNIXIO_API int32_t openDA(int32_t board);
/* 303 */ TARNIXIO_API int32_t setAwgClk(int32_t clockCode,
                                         int32_t board); /* 1 for an unknown code */
/* 304 */ TARNIXIO_API int32_t writeWave(const float* values, int32_t count, int32_t board);
/* count 0..1024, else 0 without writing */

/* ---- Oscilloscope capture --------------------------------------------- */
/* 401 */ TARNIXIO_API int32_t runDso(int32_t board);
/* 402 */ TARNIXIO_API int32_t closeDsoClk(int32_t board);
/* 403 */ TARNIXIO_API int32_t isDsoTriged(int32_t board); /* 1, 0, -1 failed */
/* 404 */ TARNIXIO_API int32_t setDsoRange(int32_t channel, int32_t mode, int32_t board);
/* 405 */ TARNIXIO_API int32_t setDsoLevelTrig(int32_t level, int32_t board);
/* 406 */ TARNIXIO_API int32_t setDsoEdgeTrig(int32_t level, int32_t board);
/* 407 */ TARNIXIO_API int32_t setDsoClk(int32_t clockCode,
                                         int32_t board); /* 1 for an unknown code */
/* 408 */ TARNIXIO_API int32_t setDsoDepth(int32_t depth, int32_t triggerPosition, int32_t board);
/* 409 */ TARNIXIO_API int32_t readDsoData(uint8_t* buffer, int32_t length, int32_t preTrigger,
                                           int32_t board);
/* buffer holds 2*length+8 bytes; 0 when the read start cannot be set or the
   samples cannot be read */
/* 410 */ TARNIXIO_API int32_t setDsoTrig(int32_t source, int32_t type, int32_t level,
                                          int32_t board);
/* 1, 0, -1 for a source above 4 or a type other than 1, 2 */
/* 411 */ TARNIXIO_API int32_t isDone(int32_t board); /* register 254, -1 */
/* 412 */ TARNIXIO_API int32_t setForceTrig(int32_t board);

/* ---- Front end and offset store --------------------------------------- */
/* 413 */ TARNIXIO_API int32_t setZoomRate(int32_t rate1, int32_t rate2); /* 1; images only */
/* 414 */ TARNIXIO_API int32_t setOffset(int32_t code1, int32_t code2, int32_t board);
/* 415 */ TARNIXIO_API int32_t setGND(int32_t flag1, int32_t flag2, int32_t ignored); /* 1 */
/* 416 */ TARNIXIO_API int32_t setAC(int32_t flag1, int32_t flag2, int32_t ignored);  /* 1 */
/* 417 */ TARNIXIO_API int32_t setZoomRateHW(int32_t board);
/* 418 */ TARNIXIO_API int32_t setStop(int32_t board);
/* 419 */ TARNIXIO_API int32_t upDataOffset(int32_t clockCode, int32_t board);
/* 420 */ TARNIXIO_API int32_t getCh2Adj(void);
/* 421 */ TARNIXIO_API int32_t rdOffset(uint8_t* ignoredBuffer,
                                        int32_t board); /* 1 block accepted */

#ifdef __cplusplus
}
#endif

#endif /* TARNIXIO_H */
