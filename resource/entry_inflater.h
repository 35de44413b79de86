#pragma once
// Inflates one archive entry whose compressed data arrives in pieces. The streams of the serial
// and the parallel way differ only in where the pieces come from.
#include <zlib.h>

#include <cstdio>

#include "foundation/types.h"

class EntryInflater {
public:
    EntryInflater() = default;
    ~EntryInflater() { stop(); }
    EntryInflater(const EntryInflater&) = delete;
    EntryInflater& operator=(const EntryInflater&) = delete;

    // A fresh zlib stream (zlib header, 15-bit window).
    bool start()
    {
        stop();
        mZ = z_stream{};
        mStarted = inflateInit(&mZ) == Z_OK;
        mFailed = !mStarted;
        mEnded = false;
        return mStarted;
    }
    void stop()
    {
        if (mStarted)
            inflateEnd(&mZ);
        mStarted = false;
    }
    // The next piece of compressed data; it must stay in place until it is used up.
    void supply(const u8* data, u32 length)
    {
        mZ.next_in = const_cast<Bytef*>(data);
        mZ.avail_in = length;
    }
    bool needsInput() const { return mZ.avail_in == 0; }
    bool active() const { return mStarted && !mFailed && !mEnded; }
    bool failed() const { return mFailed; }

    // Inflates into `out` until it is full or the entry ends; `feed()` supplies the next piece
    // and returns false when there is none. Returns the bytes really produced.
    template <class Feed> size_t read(void* out, size_t count, Feed&& feed)
    {
        if (!active())
            return 0;
        mZ.next_out = static_cast<Bytef*>(out);
        mZ.avail_out = uInt(count);
        while (mZ.avail_out > 0) {
            if (mZ.avail_in == 0 && !feed()) {
                std::fprintf(stderr, "Archive entry data ends early.\n");
                mFailed = true;
                break;
            }
            int result = inflate(&mZ, Z_NO_FLUSH);
            if (result == Z_STREAM_END) {
                mEnded = true;
                break;
            }
            if (result != Z_OK && !(result == Z_BUF_ERROR && mZ.avail_in == 0)) {
                std::fprintf(stderr, "inflate: %s : %d\n", mZ.msg ? mZ.msg : "???", result);
                mFailed = true;
                break;
            }
        }
        return count - mZ.avail_out;
    }

    // After the last expected byte: the zlib stream must end right here, checksum included.
    template <class Feed> bool checkEnd(Feed&& feed)
    {
        while (active()) {
            u8 scratch[64];
            mZ.next_out = scratch;
            mZ.avail_out = sizeof scratch;
            if (mZ.avail_in == 0 && !feed()) {
                mFailed = true;
                break;
            }
            int result = inflate(&mZ, Z_NO_FLUSH);
            if (mZ.avail_out != sizeof scratch || (result != Z_OK && result != Z_BUF_ERROR && result != Z_STREAM_END))
                mFailed = true; // more data than the record says, or a damaged trailer
            else if (result == Z_STREAM_END)
                mEnded = true;
        }
        if (mFailed)
            std::fprintf(stderr, "Archive entry does not end where its record says.\n");
        return !mFailed;
    }

private:
    z_stream mZ{};
    bool mStarted = false;
    bool mEnded = false;
    bool mFailed = false;
};
