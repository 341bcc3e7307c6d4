#include "tests/fuzz/ByteStream.h"
#include "tests/fuzz/InProcessRig.h"
#include "tests/fuzz/LargeBlocks.h"

// The built Lumtaro and Nerrin bundles, through JUCE's VST3 hosting, take
// every input as the state a host restores.
namespace
{
    using namespace fuzz;

    // One instance of a bundle, with its buses as the rig plays them and a
    // listener in the host's place.
    class Hosted
    {
    public:
        explicit Hosted (const juce::PluginDescription& description)
        {
            juce::VST3PluginFormat format;
            juce::String error;
            instance = format.createInstanceFromDescription (description, rate, blockSize, error);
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
        }

        ~Hosted()
        {
            instance->removeListener (&notifications);
            instance->releaseResources();
        }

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

        std::vector<float> valuesBesideBypass()
        {
            auto values = parameterValues (*instance);
            if (notifications.ignoredIndex >= 0)
                values.erase (values.begin() + notifications.ignoredIndex);
            return values;
        }

        // Nerrin's engine takes its parameters at each block and, prepared
        // again, glides from the last it took: the state an input starts from
        // is played once, in silence, before it, so that an input's first
        // blocks glide from it and not from the input before.
        void settle()
        {
            instance->reset();
            const int channels = std::max (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
            juce::AudioBuffer<float> silence (channels, blockSize);
            silence.clear();
            juce::MidiBuffer midi;
            instance->processBlock (silence, midi);
            checkOutput (silence);
        }

        void play (const std::vector<float>& signal, bool holdsNote)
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

        juce::AudioPluginInstance& plugin() { return *instance; }
        NotificationCounter notifications;

    private:
        std::unique_ptr<juce::AudioPluginInstance> instance;
        Steinberg::Vst::IComponent* component = nullptr;
    };

    // The built Lumtaro or Nerrin bundle, loaded through JUCE's VST3 hosting
    // as a DAW loads it: one instance, made once, takes every input as the
    // state a host restores, through IComponent::setState, where JUCE's
    // wrapper reads and strips its own trailer before the processor sees the
    // rest.
    class HostedRig
    {
    public:
        HostedRig (const char* fileName, StateShape stateShape, juce::MemoryBlock processorState,
                   juce::MemoryBlock probeBlock, bool playsNote)
            : shape (std::move (stateShape)),
              knownProcessorState (std::move (processorState)),
              probe (std::move (probeBlock)),
              holdsNote (playsNote),
              signal (voice (blockSize * blocksPerInput))
        {
            juce::VST3PluginFormat format;
            juce::OwnedArray<juce::PluginDescription> found;
            format.findAllTypesForFile (found, juce::File (TALVANO_VST3_DIR).getChildFile (fileName).getFullPathName());
            if (found.size() != 1)
                fail ("the bundle does not hold exactly one plug-in");
            description = *found[0];

            // The probe is the first block the bundle loads, into an instance
            // as it comes: what it does there, it must do on any instance
            // made later, after any input.
            if (refused (probe.getData(), probe.getSize(), shape.root))
                fail ("the probe block is refused");
            Hosted first (description);
            first.settle();
            defaultState = first.componentState();
            probeReference = outcomeOf (first, probe.getData(), probe.getSize());

            subject = std::make_unique<Hosted> (description);
            subject->load (knownProcessorState.getData(), knownProcessorState.getSize());
            subject->settle();
            known = subject->componentState();
            knownValues = subject->valuesBesideBypass();
            knownProcessorPart = processorPart (known);
            checkSavedState (knownProcessorPart.data(), knownProcessorPart.size(), shape);
        }

        void run (const std::uint8_t* data, size_t size)
        {
            expectKnownState (*subject);
            const auto outcome = outcomeOf (*subject, data, size);

            // Each input's verdict must not depend on the inputs before it.
            // The reused instance is back in the known state before every
            // input (checked above, in full bytes and parameter values), and
            // an instance made afresh, brought to the known state and given
            // the same block, must agree on the saved state, the parameter
            // values and the changes told to the host, and pass the same
            // checks on what it plays. Making and trying one costs about as
            // much as an accepted input, so every freshEvery-th accepted
            // block is tried, the first among them. A fault that hangs on
            // something the whole process keeps (a static, which every
            // instance shares) shows with the probe, given to a fresh
            // instance every probeEvery inputs, the first among them: it must
            // do what it did to the first instance the process made.
            if (outcome.accepted && accepted++ % freshEvery == 0)
            {
                Hosted fresh (description);
                fresh.load (knownProcessorState.getData(), knownProcessorState.getSize());
                fresh.settle();
                expectKnownState (fresh);
                expectSameOutcome (outcomeOf (fresh, data, size), outcome,
                                   "an instance made afresh does not do with the block what the reused one did");
            }
            if (outcome.state != known)
            {
                subject->load (known.data(), known.size());
                const auto restored = subject->componentState();
                if (restored != known || subject->valuesBesideBypass() != knownValues)
                {
                    printWhereStatesDiffer (known.data(), known.size(), restored.data(), restored.size());
                    fail ("loading the known state again did not give it back");
                }
            }
            subject->settle();

            if (inputs++ % probeEvery == 0)
            {
                Hosted fresh (description);
                fresh.settle();
                if (fresh.componentState() != defaultState)
                    fail ("an instance made afresh does not start from the state the first one did");
                expectSameOutcome (probeReference, outcomeOf (fresh, probe.getData(), probe.getSize()),
                                   "after the inputs so far, the probe block does not do what it did first");
            }
        }

        const StateShape& savedShape() const { return shape; }

    private:
        // Often enough that a fault is pinned within a few dozen inputs of
        // its cause, rarely enough to cost about a tenth of the time.
        static constexpr unsigned freshEvery = 8;
        static constexpr unsigned probeEvery = 64;

        void expectKnownState (Hosted& h)
        {
            if (h.componentState() != known || h.valuesBesideBypass() != knownValues)
                fail ("an input does not start from the known state");
        }

        static std::vector<char> processorPart (const std::vector<char>& state)
        {
            const auto split = splitWrapperState (state.data(), state.size());
            return { state.begin(), state.begin() + static_cast<std::ptrdiff_t> (split.processorBytes) };
        }

        // Loads the block, checks what the instance gives back, and plays.
        Outcome outcomeOf (Hosted& h, const void* data, size_t size)
        {
            Outcome outcome;
            h.notifications.count = 0;
            h.load (data, size);

            const auto split = splitWrapperState (data, size);
            outcome.accepted = split.processorBytes > 0 && ! refused (data, split.processorBytes, shape.root);
            outcome.notifications = h.notifications.count;

            checkParameterRange (h.plugin());
            outcome.state = h.componentState();
            outcome.values = h.valuesBesideBypass();
            if (! outcome.accepted)
            {
                if (processorPart (outcome.state) != knownProcessorPart)
                    fail ("a refused block changed the plug-in's state");
                if (outcome.values != knownValues)
                    fail ("a refused block changed a parameter value");
                h.notifications.expectNone ("a refused block told the host of a parameter change");
            }
            else
            {
                // What a plug-in saves it must take back as it is: the same
                // bytes (its wrapper's trailer included), the same values,
                // and nothing for the host to hear beside the bypass.
                const auto part = processorPart (outcome.state);
                checkSavedState (part.data(), part.size(), shape);
                h.notifications.count = 0;
                h.load (outcome.state.data(), outcome.state.size());
                const auto again = h.componentState();
                if (again != outcome.state)
                {
                    printWhereStatesDiffer (outcome.state.data(), outcome.state.size(), again.data(), again.size());
                    fail ("loading a saved state and saving again changed the bytes");
                }
                if (h.valuesBesideBypass() != outcome.values)
                    fail ("loading a saved state changed a parameter value");
                h.notifications.expectNone ("loading a saved state told the host of a parameter change");
            }

            h.play (signal, holdsNote);
            checkParameterRange (h.plugin());
            return outcome;
        }

        const StateShape shape;
        const juce::MemoryBlock knownProcessorState, probe;
        const bool holdsNote;
        const std::vector<float> signal;
        juce::PluginDescription description;
        std::vector<char> defaultState;
        Outcome probeReference;
        std::unique_ptr<Hosted> subject;
        std::vector<char> known, knownProcessorPart;
        std::vector<float> knownValues;
        unsigned inputs = 0, accepted = 0;
    };

    struct Bundles
    {
        HostedRig lumtaro { "Lumtaro.vst3", knownShape<LumtaroProcessor>(), knownState<LumtaroProcessor>(),
                            probeBlock<LumtaroProcessor>(), true };
        HostedRig nerrin { "Nerrin.vst3", knownShape<NerrinProcessor>(), knownState<NerrinProcessor>(),
                           probeBlock<NerrinProcessor>(), false };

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

extern "C" size_t LLVMFuzzerCustomMutator (std::uint8_t* data, size_t size, size_t maxSize, unsigned seed)
{
    auto& bundles = openSession<Bundles>();
    return mutate (data, size, maxSize, seed, { &bundles.lumtaro.savedShape(), &bundles.nerrin.savedShape() });
}
