#include "wavefile/plain_sample_lines.h"

#include <array>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KORVAN_PLAIN_LINES_IN_VECTORS 1
#endif

namespace korvan::wavefile {

#ifdef KORVAN_PLAIN_LINES_IN_VECTORS

namespace {

constexpr int MaxDigits = 3;
// The longest plain line, "255,255,255\r\n", is 13 bytes: the places of the
// non-digits among the first 13 bytes name the line's form.
constexpr int FormBytes = 13;
constexpr unsigned FormKeys = 1u << FormBytes;
constexpr std::uint8_t Zeroed = 0x80;  // a shuffle index that gives 0

// One form of plain line: where its separators stand and where its digits go.
struct alignas(16) LineForm {
    // Field j's digits, right-aligned, to bytes 4j..4j+2 (hundreds, tens,
    // units); every other byte 0.
    std::array<std::uint8_t, 16> shuffle{};
    // ',' '\r' '\n' at their places, 0 elsewhere; separatorBits marks them.
    std::array<std::uint8_t, 16> separators{};
    std::uint16_t separatorBits = 0;
    // Bytes of the line with its end; 0 for "no plain form".
    std::uint8_t length = 0;
};

template <int Columns>
struct FormTable {
    static constexpr int Count = 1 + 2 * (Columns == 3 ? 27 : 9);
    std::array<LineForm, Count> forms{};
    // Form of each pattern of non-digits in the first 13 bytes; 0 for none.
    std::array<std::uint8_t, FormKeys> byKey{};
};

template <int Columns>
constexpr FormTable<Columns> buildForms() {
    FormTable<Columns> table;
    int next = 1;
    // Line feeds alone first: where a pattern fits both, CR LF wins (the
    // writer's line end), and an LF line it hides is checked and handed on.
    for (int crlf = 0; crlf <= 1; ++crlf) {
        int lengths[Columns] = {};
        for (int combination = 0; combination < (Columns == 3 ? 27 : 9); ++combination) {
            int rest = combination;
            for (int& l : lengths) {
                l = 1 + rest % MaxDigits;
                rest /= MaxDigits;
            }
            LineForm form;
            for (auto& s : form.shuffle) s = Zeroed;
            int pos = 0;
            for (int field = 0; field < Columns; ++field) {
                for (int d = 0; d < lengths[field]; ++d)
                    form.shuffle[4 * field + MaxDigits - lengths[field] + d] =
                        static_cast<std::uint8_t>(pos + d);
                pos += lengths[field];
                const bool last = field == Columns - 1;
                if (last && crlf) {
                    form.separators[pos] = '\r';
                    form.separatorBits |= static_cast<std::uint16_t>(1u << pos);
                    ++pos;
                }
                form.separators[pos] = last ? '\n' : ',';
                form.separatorBits |= static_cast<std::uint16_t>(1u << pos);
                ++pos;
            }
            form.length = static_cast<std::uint8_t>(pos);
            table.forms[next] = form;
            // The bytes after the line end belong to the next line: any
            // pattern there names this form.
            const unsigned free = FormBytes - static_cast<unsigned>(pos);
            for (unsigned after = 0; after < (1u << free); ++after)
                table.byKey[form.separatorBits | (after << pos)] = static_cast<std::uint8_t>(next);
            ++next;
        }
    }
    return table;
}

template <int Columns>
constexpr FormTable<Columns> Forms = buildForms<Columns>();

template <int Columns>
__attribute__((target("ssse3"))) std::size_t readInVectors(const char*& p, const char* end,
                                                           std::size_t k, std::size_t last,
                                                           const PlainLineTarget& into) {
    const FormTable<Columns>& table = Forms<Columns>;
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i nine = _mm_set1_epi8(9);
    // Per field: hundreds x 100 + tens x 10, then units x 1, summed in 32 bits.
    const __m128i placeValues =
        _mm_setr_epi8(100, 10, 1, 0, 100, 10, 1, 0, 100, 10, 1, 0, 0, 0, 0, 0);
    const __m128i ones = _mm_set1_epi16(1);
    const std::size_t first = k;
    const char* q = p;
    // In locals: the stores below could alias `into` as far as the compiler
    // knows, which would reload its pointers on every line.
    std::int32_t* const waveA = into.waveA;
    std::int32_t* const waveB = into.waveB;
    std::int32_t spare = 0;
    // The form of the line before. Lines of one form follow each other for
    // long stretches, so the next line's place is taken from the form kept
    // here while the new form is still being worked out: the step to the
    // next line does not wait for the table, and the lines' loads overlap.
    // None yet: no entry of the table, so the first line looks its form up.
    unsigned current = FormKeys;
    std::size_t length = 0;
    unsigned separatorBits = 0;
    __m128i separators = _mm_setzero_si128();
    __m128i shuffle = _mm_setzero_si128();
    while (q < end && k <= last) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const __m128i digits = _mm_sub_epi8(bytes, zero);
        const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(digits, nine), digits);
        const unsigned nonDigits =
            ~static_cast<unsigned>(_mm_movemask_epi8(isDigit)) & (FormKeys - 1);
        const unsigned id = table.byKey[nonDigits];
        if (id != current) {
            if (id == 0) break;
            const LineForm& form = table.forms[id];
            current = id;
            length = form.length;
            separatorBits = form.separatorBits;
            separators = _mm_load_si128(reinterpret_cast<const __m128i*>(form.separators.data()));
            shuffle = _mm_load_si128(reinterpret_cast<const __m128i*>(form.shuffle.data()));
        }
        const unsigned matching =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, separators)));
        if ((matching & separatorBits) != separatorBits) break;
        const __m128i values =
            _mm_madd_epi16(_mm_maddubs_epi16(_mm_shuffle_epi8(digits, shuffle), placeValues), ones);
        waveA[k] = _mm_cvtsi128_si32(values);
        waveB[k] = _mm_cvtsi128_si32(_mm_srli_si128(values, 4));
        if constexpr (Columns == 3) spare = _mm_cvtsi128_si32(_mm_srli_si128(values, 8));
        q += length;
        ++k;
    }
    if constexpr (Columns == 3)
        if (k > first) *into.spare = spare;
    p = q;
    return k - first;
}

}  // namespace

bool plainSampleLinesInVectors() {
    return __builtin_cpu_supports("ssse3");
}

template <int Columns>
std::size_t readPlainSampleLines(const char*& p, const char* end, std::size_t k, std::size_t last,
                                 const PlainLineTarget& into) {
    return readInVectors<Columns>(p, end, k, last, into);
}

#else

bool plainSampleLinesInVectors() {
    return false;
}

template <int Columns>
std::size_t readPlainSampleLines(const char*&, const char*, std::size_t, std::size_t,
                                 const PlainLineTarget&) {
    return 0;
}

#endif

template std::size_t readPlainSampleLines<2>(const char*&, const char*, std::size_t, std::size_t,
                                             const PlainLineTarget&);
template std::size_t readPlainSampleLines<3>(const char*&, const char*, std::size_t, std::size_t,
                                             const PlainLineTarget&);

}  // namespace korvan::wavefile
