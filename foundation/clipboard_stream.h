#pragma once
// A stream to and from the desktop clipboard. The clipboard belongs to the display server, so
// the stream only collects the bytes in memory: closing a written stream hands them to the
// write hook, and opening one for reading takes them from the read hook. The application layer
// installs the hooks once it has a window; without them writes are dropped at close and
// reading finds nothing.
#include "foundation/memory_stream.h"
#include "foundation/string.h"

// Receives `length` bytes, followed by a terminating zero, in the given clipboard format.
using RkClipboardWriteHook = void (*)(u32 format, const char* data, size_t length);
// Fills `data` with the clipboard's contents in the given format; false when there are none.
using RkClipboardReadHook = bool (*)(u32 format, RkString& data);

void rkSetClipboardHooks(RkClipboardWriteHook write, RkClipboardReadHook read);

class RkClipboardStream : public RkStream {
    RK_CLASS(RkClipboardStream)

public:
    enum : u32 { MODE_READ = 1, MODE_WRITE = 2 };
    static constexpr u32 kTextFormat = 1;

    RkClipboardStream() = default;
    ~RkClipboardStream() override { close(); }

    // Closes what is open first. False when the clipboard has nothing in `format` or no
    // memory is left.
    bool openRead(u32 format = kTextFormat);
    bool openWrite(u32 format = kTextFormat);

    bool isReadable() const override { return mMode == MODE_READ && mpBuffer && mpBuffer->isReadable(); }
    bool isWritable() const override { return mMode == MODE_WRITE && mpBuffer; }
    bool canSeek() const override { return mpBuffer != nullptr; }
    u64 tell() const override { return mpBuffer ? mpBuffer->tell() : 0; }
    // A written stream goes to the clipboard now.
    void close() override;
    size_t read(void* buffer, size_t count) override;
    size_t readAsync(void* buffer, size_t count) override { return read(buffer, count); }
    size_t write(const void* buffer, size_t count) override;
    void reserve(u64 size) override;
    u64 getSize() const override { return mpBuffer ? mpBuffer->getSize() : 0; }
    u64 seek(s64 offset, int origin) override { return mpBuffer ? mpBuffer->seek(offset, origin) : 0; }

    u32 format() const { return mFormat; }

private:
    RkMemoryStream* mpBuffer = nullptr;
    RkString mReadData; // what the read hook gave; the buffer reads it in place
    u32 mFormat = 0;
    u32 mMode = 0;
};
