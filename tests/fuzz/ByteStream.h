/*
 * Gives the fuzz targets a VST3 stream over memory and a way to reach a hosted instance's
 * IComponent. A ByteStream is either built from a copy of a block, for setState to read, or built
 * empty, for getState to write, after which contents() yields what was written. One position
 * serves read, write and seek: reads stop at the end, and writes extend the vector. componentOf
 * walks the instance's extensions to get the component pointer.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cstring>
#include <vector>

namespace fuzz
{
    // A host's stream over a block of bytes in memory. It tells its size
    // (ISizeableStream), as the streams of most hosts do, which sends JUCE's
    // wrapper down its memory-stream path. It lives on the caller's stack: the
    // reference count is kept for the plug-in's sake and never deletes it.
    class ByteStream final : public Steinberg::IBStream, public Steinberg::ISizeableStream
    {
    public:
        // Empty, for a plug-in's getState to fill; contents() then returns what it wrote.
        ByteStream() = default;
        // Copies the block, so the caller's buffer need not outlive the stream; the position
        // starts at zero.
        ByteStream (const void* data, size_t size)
            : bytes (static_cast<const char*> (data), static_cast<const char*> (data) + size) {}

        const std::vector<char>& contents() const noexcept { return bytes; }

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override
        {
            using namespace Steinberg;
            // A query for FUnknown gives the IBStream base, so both queries return the same
            // pointer; a query for ISizeableStream gives the other base, at a different address.
            if (FUnknownPrivate::iidEqual (iid, IBStream::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
                *object = static_cast<IBStream*> (this);
            else if (FUnknownPrivate::iidEqual (iid, ISizeableStream::iid))
                *object = static_cast<ISizeableStream*> (this);
            else
            {
                *object = nullptr;
                return kNoInterface;
            }
            // Each successful query counts a reference, which the plug-in is expected to release.
            addRef();
            return kResultOk;
        }

        Steinberg::uint32 PLUGIN_API addRef() override { return ++references; }
        // The count can fall to zero without deleting anything; it starts at one for the owning
        // stack frame.
        Steinberg::uint32 PLUGIN_API release() override { return --references; }

        Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
        {
            const auto available = static_cast<Steinberg::int64> (bytes.size()) - position;
            // A request past the end is cut to what is left: with 10 bytes at position 8, asking
            // for 5 copies 2, and a negative request reads nothing. The call still succeeds, so a
            // reader finds the end through numBytesRead.
            const auto n = static_cast<Steinberg::int32> (std::clamp<Steinberg::int64> (numBytes, 0, std::max<Steinberg::int64> (available, 0)));
            if (n > 0)
                std::memcpy (buffer, bytes.data() + position, static_cast<size_t> (n));
            position += n;
            if (numBytesRead != nullptr)
                *numBytesRead = n;
            return Steinberg::kResultTrue;
        }

        Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override
        {
            if (numBytes < 0)
                return Steinberg::kInvalidArgument;
            // Writing past the end grows the vector. Seek and setStreamSize keep the position
            // within the size, so the write leaves no gap of unwritten bytes.
            const auto end = static_cast<size_t> (position) + static_cast<size_t> (numBytes);
            if (bytes.size() < end)
                bytes.resize (end);
            if (numBytes > 0)
                std::memcpy (bytes.data() + position, buffer, static_cast<size_t> (numBytes));
            position += numBytes;
            if (numBytesWritten != nullptr)
                *numBytesWritten = numBytes;
            return Steinberg::kResultTrue;
        }

        Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
        {
            // Any mode other than set or current counts from the end: seeking -4 from the end of
            // 20 bytes lands at 16.
            const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : static_cast<Steinberg::int64> (bytes.size());
            const auto target = base + pos;
            // A target outside [0, size] is refused and leaves the position where it was.
            if (target < 0 || target > static_cast<Steinberg::int64> (bytes.size()))
                return Steinberg::kResultFalse;
            position = target;
            if (result != nullptr)
                *result = position;
            return Steinberg::kResultTrue;
        }

        Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override
        {
            if (pos == nullptr)
                return Steinberg::kInvalidArgument;
            *pos = position;
            return Steinberg::kResultTrue;
        }

        Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override
        {
            size = static_cast<Steinberg::int64> (bytes.size());
            return Steinberg::kResultTrue;
        }

        Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64 size) override
        {
            if (size < 0)
                return Steinberg::kInvalidArgument;
            bytes.resize (static_cast<size_t> (size));
            // Shrinking pulls the position back inside the new size; growing fills the new bytes
            // with zeros.
            position = std::min (position, size);
            return Steinberg::kResultTrue;
        }

    private:
        std::vector<char> bytes;
        Steinberg::int64 position = 0;
        Steinberg::uint32 references = 1;
    };

    // A hosted VST3 plug-in's IComponent. getPlatformSpecificData() returns the
    // same pointer but is deprecated in favour of this visitor.
    inline Steinberg::Vst::IComponent* componentOf (const juce::AudioPluginInstance& instance)
    {
        struct Visitor final : juce::ExtensionsVisitor
        {
            Steinberg::Vst::IComponent* component = nullptr;
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        };
        Visitor visitor;
        instance.getExtensions (visitor);
        // If the instance is not a VST3 client, visitVST3Client is never called and this stays
        // null, which the Hosted constructor treats as a fault.
        return visitor.component;
    }
}
