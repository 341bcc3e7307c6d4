#include "tests/fuzz/ByteStream.h"
#include "tests/fuzz/InProcessRig.h"

// The built Lumtaro and Nerrin bundles, each loaded once through JUCE's VST3
// hosting as a DAW loads them, take every input as the state a host restores:
// through IComponent::setState, where JUCE's wrapper reads and strips its own
// trailer before the processor sees the rest.
namespace
{
    using namespace fuzz;

    class HostedRig
    {
    public:
        HostedRig (const char* fileName, const juce::Identifier& rootType, juce::MemoryBlock processorState, bool playsNote)
            : root (rootType), holdsNote (playsNote), signal (voice (blockSize * blocksPerInput))
        {
            juce::VST3PluginFormat format;
            juce::OwnedArray<juce::PluginDescription> found;
            format.findAllTypesForFile (found, juce::File (TALVANO_VST3_DIR).getChildFile (fileName).getFullPathName());
            if (found.size() != 1)
                fail ("the bundle does not hold exactly one plug-in");

            juce::String error;
            instance = format.createInstanceFromDescription (*found[0], rate, blockSize, error);
            if (instance == nullptr)
                fail (("cannot instantiate the bundle: " + error).toRawUTF8());

            component = componentOf (*instance);
            void* queried = nullptr;
            if (component == nullptr || component->queryInterface (Steinberg::Vst::IComponent::iid, &queried) != Steinberg::kResultOk)
                fail ("the hosted instance gave no IComponent");
            static_cast<Steinberg::Vst::IComponent*> (queried)->release();
            if (queried != component)
                fail ("the hosted instance's IComponent is not the object that answers for one");

            instance->enableAllBuses();
            instance->prepareToPlay (rate, blockSize);

            if (auto* bypass = instance->getBypassParameter())
                notifications.ignoredIndex = bypass->getParameterIndex();
            instance->addListener (&notifications);

            load (processorState.getData(), processorState.getSize());
            known = componentState();
            knownValues = valuesBesideBypass();
            knownProcessorPart = processorPart (known);
            if (refused (knownProcessorPart.data(), knownProcessorPart.size(), root))
                fail ("the bundle's own state does not parse");
        }

        ~HostedRig()
        {
            instance->removeListener (&notifications);
            instance->releaseResources();
        }

        void run (const std::uint8_t* data, size_t size)
        {
            notifications.count = 0;
            load (data, size);

            const auto split = splitWrapperState (data, size);
            const bool wasRefused = split.processorBytes == 0 || refused (data, split.processorBytes, root);

            checkParameterRange (*instance);
            const auto after = componentState();
            if (wasRefused)
            {
                if (processorPart (after) != knownProcessorPart)
                    fail ("a refused block changed the plug-in's state");
                if (valuesBesideBypass() != knownValues)
                    fail ("a refused block changed a parameter value");
                if (notifications.count != 0)
                    fail ("a refused block told the host of a parameter change");
            }

            play();
            checkParameterRange (*instance);

            if (after != known)
            {
                load (known.data(), known.size());
                if (componentState() != known || valuesBesideBypass() != knownValues)
                    fail ("loading the known state again did not give it back");
            }
        }

    private:
        // The bytes go to the component as a host hands them over, then once
        // more the way JUCE's own hosting restores a plug-in: setState, then the
        // same stream, rewound, to the edit controller's setComponentState, and
        // every parameter read back from the controller. Only the second way
        // reaches the controller, which JUCE's hosting keeps to itself; the
        // first takes the wrapper's path for a stream that tells its size,
        // the second its path for one that does not.
        void load (const void* data, size_t size)
        {
            ByteStream stream (data, size);
            component->setState (&stream);

            juce::XmlElement hostState ("VST3PluginState");
            hostState.createNewChildElement ("IComponent")->addTextElement (juce::MemoryBlock (data, size).toBase64Encoding());
            juce::MemoryBlock hostBlock;
            juce::AudioProcessor::copyXmlToBinary (hostState, hostBlock);
            instance->setStateInformation (hostBlock.getData(), static_cast<int> (hostBlock.getSize()));
        }

        std::vector<char> componentState()
        {
            ByteStream stream;
            if (component->getState (&stream) != Steinberg::kResultOk)
                fail ("the plug-in gave no state");
            return stream.contents();
        }

        static std::vector<char> processorPart (const std::vector<char>& state)
        {
            const auto split = splitWrapperState (state.data(), state.size());
            return { state.begin(), state.begin() + static_cast<std::ptrdiff_t> (split.processorBytes) };
        }

        std::vector<float> valuesBesideBypass()
        {
            auto values = parameterValues (*instance);
            if (notifications.ignoredIndex >= 0)
                values.erase (values.begin() + notifications.ignoredIndex);
            return values;
        }

        void play()
        {
            instance->reset();
            const int channels = std::max (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
            juce::AudioBuffer<float> buffer (channels, blockSize);
            juce::MidiBuffer midi;

            for (int b = 0; b < blocksPerInput; ++b)
            {
                buffer.clear();
                midi.clear();
                for (int ch = 0; ch < instance->getTotalNumInputChannels(); ++ch)
                    buffer.copyFrom (ch, 0, signal.data() + b * blockSize, blockSize);
                if (holdsNote && b == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 57, 0.8f), 0);

                instance->processBlock (buffer, midi);
                checkOutput (buffer);
            }
        }

        const juce::Identifier root;
        const bool holdsNote;
        const std::vector<float> signal;
        std::unique_ptr<juce::AudioPluginInstance> instance;
        Steinberg::Vst::IComponent* component = nullptr;
        std::vector<char> known, knownProcessorPart;
        std::vector<float> knownValues;
        NotificationCounter notifications;
    };

    struct Bundles
    {
        HostedRig lumtaro { "Lumtaro.vst3", "PARAMETERS", knownState<LumtaroProcessor>(), true };
        HostedRig nerrin { "Nerrin.vst3", "NERRIN", knownState<NerrinProcessor>(), false };

        void run (const std::uint8_t* data, size_t size)
        {
            lumtaro.run (data, size);
            nerrin.run (data, size);
        }
    };
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    openSession<Bundles>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    openSession<Bundles>().run (data, size);
    return 0;
}
