/*
 * Moves clipboard data through an in-memory stream. openRead copies what the read hook returns
 * into mReadData and reads it through a memory stream over that copy. openWrite collects bytes
 * that close then hands, zero-terminated, to the write hook. The hooks sit in atomics and are
 * loaded once per open or close.
 */
#include "foundation/clipboard_stream.h"

#include <atomic>

RK_REGISTER_CLASS(RkClipboardStream, RkStream)

namespace {

std::atomic<RkClipboardWriteHook> gWriteHook{nullptr};
std::atomic<RkClipboardReadHook> gReadHook{nullptr};

} // namespace

void rkSetClipboardHooks(RkClipboardWriteHook write, RkClipboardReadHook read)
{
    gWriteHook = write;
    gReadHook = read;
}

bool RkClipboardStream::openRead(u32 format)
{
    close();
    RkClipboardReadHook hook = gReadHook.load();
    RkString data;
    // A missing hook, a hook that returns false and empty contents all leave the stream closed.
    if (!hook || !hook(format, data) || data.empty())
        return false;
    mReadData = data;
    // The memory stream reads mReadData in place, so close deletes the buffer before releasing
    // that string.
    mpBuffer = new RkMemoryStream(mReadData.c_str(), mReadData.length());
    if (!mpBuffer) {
        mReadData.release();
        return false;
    }
    mFormat = format;
    mMode = MODE_READ;
    return true;
}

bool RkClipboardStream::openWrite(u32 format)
{
    close();
    mpBuffer = new RkMemoryStream();
    if (!mpBuffer)
        return false;
    mFormat = format;
    mMode = MODE_WRITE;
    return true;
}

void RkClipboardStream::close()
{
    if (mpBuffer && mMode == MODE_WRITE) {
        if (RkClipboardWriteHook hook = gWriteHook.load()) {
            // The hook gets the text with its terminating zero behind it.
            u8 zero = 0;
            // Taken before the zero is appended, so the hook's length excludes it.
            size_t length = size_t(mpBuffer->getSize());
            // Appends at the end even if the writer seeked back.
            mpBuffer->seek(0, kFromEnd);
            if (mpBuffer->write(&zero, 1) == 1)
                hook(mFormat, reinterpret_cast<const char*>(mpBuffer->data()), length);
        }
    }
    // Without a write hook the collected bytes are dropped here.
    delete mpBuffer;
    mpBuffer = nullptr;
    mReadData.release();
    mMode = 0;
}

size_t RkClipboardStream::read(void* buffer, size_t count) { return isReadable() ? mpBuffer->read(buffer, count) : 0; }

size_t RkClipboardStream::write(const void* buffer, size_t count)
{
    return isWritable() ? mpBuffer->write(buffer, count) : 0;
}

void RkClipboardStream::reserve(u64 size)
{
    if (isWritable())
        mpBuffer->reserve(size);
}
