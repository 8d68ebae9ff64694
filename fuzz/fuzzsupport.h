#pragma once
// Small helpers shared by the fuzz targets: a check that aborts with the
// failed condition, a reproducible random stream seeded from the input, and
// a device that hands out its bytes in short reads of varying size.

#include <QByteArray>
#include <QIODevice>

#include <cstdint>

namespace patch::fuzz {

[[noreturn]] void violated(const char* condition, const char* file, int line, const char* detail);

#define FUZZ_CHECK(cond) \
    do { \
        if (!(cond)) \
            ::patch::fuzz::violated(#cond, __FILE__, __LINE__, nullptr); \
    } while (0)
#define FUZZ_CHECK_MSG(cond, detail) \
    do { \
        if (!(cond)) \
            ::patch::fuzz::violated(#cond, __FILE__, __LINE__, (detail)); \
    } while (0)

// splitmix64: fast, and the same stream for the same input every time.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next();
    // Uniform enough in [0, bound); 0 when bound is 0.
    std::uint64_t below(std::uint64_t bound) { return bound ? next() % bound : 0; }
    bool chance(unsigned percent) { return below(100) < percent; }

private:
    std::uint64_t m_state;
};

std::uint64_t seedFrom(const std::uint8_t* data, std::size_t size);

// A random-access device over fixed bytes that returns at most a few bytes
// per read, so line assembly across reads is exercised on small inputs.
class ChunkyDevice : public QIODevice {
public:
    ChunkyDevice(const QByteArray& bytes, std::uint64_t seed, qint64 maxChunk);
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_bytes.size(); }
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    Rng m_rng;
    qint64 m_maxChunk;
    qint64 m_offset = 0;  // where the next readData starts
};

}  // namespace patch::fuzz
