#pragma once

#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/KnownStates.h"

#include <climits>
#include <memory>

// One processor, made once, that takes each fuzz input as a state block from
// its host: the block is loaded, a few blocks of a sung voice are played
// through (with a note held for the vocoder), and what the processor gives
// back is checked. Every input starts from the same known state.
namespace fuzz
{
    template <typename Processor>
    class InProcessRig
    {
    public:
        explicit InProcessRig (bool playsNote)
            : holdsNote (playsNote),
              signal (voice (blockSize * blocksPerInput))
        {
            // The instrument's modulator comes in on the side-chain.
            for (int i = 1; i < processor.getBusCount (true); ++i)
                processor.getBus (true, i)->enable (true);

            putInKnownState (processor);
            processor.getStateInformation (known);
            knownValues = parameterValues (processor);
            processor.addListener (&notifications);
        }

        ~InProcessRig() { processor.removeListener (&notifications); }

        void run (const std::uint8_t* data, size_t size)
        {
            if (size > static_cast<size_t> (INT_MAX))
                return;

            notifications.count = 0;
            // The block is classified after the load, so that a fault in JUCE's
            // reading shows under the processor's own call.
            processor.setStateInformation (data, static_cast<int> (size));
            const bool wasRefused = refused (data, size, processor.parameters.state.getType());

            checkParameterRange (processor);
            juce::MemoryBlock after;
            processor.getStateInformation (after);
            if (wasRefused)
            {
                if (after != known)
                    fail ("a refused block changed the processor's state");
                if (parameterValues (processor) != knownValues)
                    fail ("a refused block changed a parameter value");
                if (notifications.count != 0)
                    fail ("a refused block told the host of a parameter change");
            }

            play();
            checkParameterRange (processor);

            if (after != known)
                restore();
        }

    private:
        void play()
        {
            processor.prepareToPlay (rate, blockSize);
            const int channels = std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
            juce::AudioBuffer<float> buffer (channels, blockSize);
            juce::MidiBuffer midi;

            for (int b = 0; b < blocksPerInput; ++b)
            {
                buffer.clear();
                midi.clear();
                for (int bus = 0; bus < processor.getBusCount (true); ++bus)
                {
                    if (! processor.getBus (true, bus)->isEnabled())
                        continue;
                    auto input = processor.getBusBuffer (buffer, true, bus);
                    for (int ch = 0; ch < input.getNumChannels(); ++ch)
                        input.copyFrom (ch, 0, signal.data() + b * blockSize, blockSize);
                }
                if (holdsNote && b == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 57, 0.8f), 0);

                processor.processBlock (buffer, midi);
                checkOutput (buffer);
            }
        }

        void restore()
        {
            processor.setStateInformation (known.getData(), static_cast<int> (known.getSize()));
            juce::MemoryBlock restored;
            processor.getStateInformation (restored);
            if (restored != known || parameterValues (processor) != knownValues)
                fail ("loading the known state again did not give it back");
        }

        Processor processor;
        const bool holdsNote;
        const std::vector<float> signal;
        juce::MemoryBlock known;
        std::vector<float> knownValues;
        NotificationCounter notifications;
    };

    // JUCE's message manager must exist before a processor is made; the
    // atexit handler takes everything down before JUCE's own statics go.
    template <typename Rig>
    struct Session
    {
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
        std::unique_ptr<Rig> rig;
    };

    template <typename Rig, typename... Args>
    Rig& openSession (Args&&... args)
    {
        static Session<Rig> session;
        if (session.rig == nullptr)
        {
            session.juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
            session.rig = std::make_unique<Rig> (std::forward<Args> (args)...);
            std::atexit ([] {
                session.rig.reset();
                session.juce.reset();
            });
        }
        return *session.rig;
    }
}
