#pragma once
// Buffered little-endian writing to a stream, for the tools that save binary files. Records can
// refer to each other by file offset: writeRef(p) writes the offset at which defineTarget(p)
// is (or will be) called, patching earlier placeholders once the target is known.
//
// Offsets are relative to the current scope's base; in the outermost scope (base 0) they are
// file offsets. A scope sees only its own targets.
#include "foundation/stream.h"

class RkBinaryWriter {
public:
    static constexpr size_t kDefaultBufferSize = 4096;
    static constexpr u32 kDefaultReferenceCapacity = 1024;
    static constexpr u32 kMaxScopes = 64;

    // Writes `stream` from its current position. Patching a placeholder that has already left
    // the buffer needs a stream that can seek. Buffers come from "Temp".
    explicit RkBinaryWriter(RkStream* stream, size_t bufferSize = kDefaultBufferSize,
                            u32 referenceCapacity = kDefaultReferenceCapacity);
    virtual ~RkBinaryWriter(); // flushes
    RkBinaryWriter(const RkBinaryWriter&) = delete;
    RkBinaryWriter& operator=(const RkBinaryWriter&) = delete;

    virtual void writeU16(u16 value);
    virtual void writeU32(u32 value);
    virtual void writeU64(u64 value);
    virtual void writeS16(s16 value) { writeU16(u16(value)); }
    virtual void writeS32(s32 value) { writeU32(u32(value)); }
    virtual void writeS64(s64 value) { writeU64(u64(value)); }
    virtual void writeF32(f32 value);
    virtual void writeF64(f64 value);
    virtual void writeVec3(const f32* v);
    virtual void writeVec4(const f32* v);
    virtual void writeBytes(const void* source, size_t count);
    // False when the stream took fewer bytes than it was given.
    virtual bool flush();
    // The position the next byte goes to.
    virtual u64 tell() const { return mBufferBase + mBuffered; }
    // Flushes, then moves the stream; the new position.
    virtual u64 seek(s64 offset, int origin);
    // The stream's size once everything buffered is in it.
    virtual u64 streamSize();
    // Overwrites four buffered bytes at `offset` from the start of the buffer.
    virtual bool patchBuffered(size_t offset, u32 value);

    void writeU8(u8 value);
    // The text and its terminating zero; null writes the zero alone.
    void writeString(const char* text);
    // Zero bytes up to the next multiple of `n`.
    void align(u32 n);
    // Marks the current position as `target`'s and patches every reference already written to
    // it. False for null, a target already defined in this scope, or a full table.
    bool defineTarget(const void* target);
    // The target's offset, or a placeholder patched when the target is defined; 0 for null.
    void writeRef(const void* target);
    // A nested scope based at the current position. False when 64 are open.
    bool pushScope();
    // Back to the enclosing scope; its targets are forgotten. False in the outermost scope.
    bool popScope();

    // References written whose target has not been defined (their placeholders hold 0).
    u32 pendingReferences() const;
    // True once a write fell short, a reference could not be recorded or patched, or a scope
    // closed with references still pending.
    bool failed() const { return mFailed; }
    // Flushes; true when everything was written and every reference found its target.
    bool finish();

private:
    struct Reference {
        const void* target;
        u32 word; // bit 31: still pending; bits 0-30: target offset, or placeholder position
    };
    struct Scope {
        u32 first; // first table entry of the scope
        u64 base;
    };
    static constexpr u32 kPending = 0x80000000u;

    void put(const u8* bytes, size_t count);
    void putLittleEndian(u64 value, size_t count);
    void patch(u64 position, u32 value);

    RkStream* mpStream;
    u8* mpBuffer = nullptr;
    size_t mCapacity = 0;
    size_t mBuffered = 0;
    u64 mBufferBase = 0; // stream position of the buffer's first byte
    Reference* mpReferences = nullptr;
    u32 mReferenceCapacity = 0;
    u32 mReferenceCount = 0;
    Scope mScopes[kMaxScopes];
    u32 mScopeCount = 1;
    u32 mAbandoned = 0; // pending references of scopes already closed
    bool mFailed = false;
};
