#pragma once
// A mail part's body read back decoded: a device over the part's decoded
// bytes, for everything that reads a section of an encoded part again (the
// rows, Copy file section, a commit message). It decodes the raw lines of
// [part.rawStart, part.rawEnd) with the scanner's own decoder, so offsets in
// it are the offsets the scan recorded; only the bytes not yet read are
// held, never the whole part.

#include "scan/records.h"
#include "scan/transferdecoding.h"

#include <QByteArray>
#include <QIODevice>

#include <cstdint>
#include <memory>

namespace patch {

class PatchLineReader;

class DecodedPartDevice : public QIODevice {
public:
    // `raw` is the patch, random access, and outlives this device. The
    // device opens read-only at decoded offset 0.
    DecodedPartDevice(QIODevice* raw, const MimePart& part);
    ~DecodedPartDevice() override;

    bool isSequential() const override { return false; }
    // Seeking back decodes again from the part's start; seeking on skips.
    bool seek(qint64 pos) override;
    // The decoded size once the part has been read to its end; until then
    // the most it can be.
    qint64 size() const override;
    bool atEnd() const override;
    // The raw text could not be read, or its base64 was damaged.
    bool failed() const { return m_failed; }
    bool damaged() const { return m_decoder && m_decoder->damaged(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    bool restart();
    // Decodes one more raw line; false at the part's end.
    bool decodeMore();

    QIODevice* m_raw;
    MimePart m_part;
    std::unique_ptr<PatchLineReader> m_reader;
    std::unique_ptr<TransferDecoder> m_decoder;
    QByteArray m_pending;        // decoded bytes from m_pendingStart on
    qint64 m_pendingStart = 0;
    qint64 m_next = 0;           // the next decoded offset read() hands out
    bool m_ended = false;
    bool m_failed = false;
};

}  // namespace patch
