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
            // The probe is the first block any processor in the process
            // loads: what it does there is what it must do after any input.
            {
                Subject first;
                first.processor.getStateInformation (known);
                knownValues = parameterValues (first.processor);
                shape = stateShape (first.processor);
                checkSavedState (known.getData(), known.getSize(), shape);

                if (refused (probe.getData(), probe.getSize(), shape.root))
                    fail ("the probe block is refused");
                probeReference = outcomeOf (first, probe.getData(), probe.getSize());
            }
            subject = std::make_unique<Subject>();
        }

        void run (const std::uint8_t* data, size_t size)
        {
            if (size > static_cast<size_t> (INT_MAX))
                return;

            expectKnownState (*subject);
            const auto outcome = outcomeOf (*subject, data, size);

            // Each input's verdict must not depend on the inputs before it.
            // The reused processor is back in the known state before every
            // input (checked above, in full bytes and parameter values), and
            // a processor made afresh, given the same block from the same
            // start, must agree on the saved state, the parameter values and
            // the changes told to the host, and pass the same checks on what
            // it plays. Making and trying one costs about as much as an
            // accepted input, so every freshEvery-th accepted block is tried,
            // the first among them (a refused one must leave everything as it
            // was, which is checked against the known state itself). What a
            // fresh processor cannot show, a fault that hangs on something
            // the whole process keeps (a static), the probe does: a messy
            // block whose outcome on the first processor the process made is
            // the reference, loaded into the reused one every probeEvery
            // inputs, the first among them.
            if (outcome.accepted && accepted++ % freshEvery == 0)
            {
                Subject fresh;
                expectKnownState (fresh);
                expectSameOutcome (outcomeOf (fresh, data, size), outcome,
                                   "a processor made afresh does not do with the block what the reused one did");
            }
            restoreIfChanged (outcome);
            subject->settle();

            if (inputs++ % probeEvery == 0)
            {
                const auto again = outcomeOf (*subject, probe.getData(), probe.getSize());
                expectSameOutcome (probeReference, again, "after the inputs so far, the probe block does not do what it did first");
                restoreIfChanged (again);
                subject->settle();
            }
        }

        const StateShape& savedShape() const { return shape; }

    private:
        // A processor in the known state, with its buses as the rig plays
        // them and a listener in the host's place.
        struct Subject
        {
            Processor processor;
            NotificationCounter notifications;

            Subject()
            {
                // The instrument's modulator comes in on the side-chain.
                for (int i = 1; i < processor.getBusCount (true); ++i)
                    processor.getBus (true, i)->enable (true);
                putInKnownState (processor);
                settle();
                processor.addListener (&notifications);
            }

            ~Subject() { processor.removeListener (&notifications); }

            // Nerrin's engine takes its parameters at each block and, prepared
            // again, glides from the last it took: the known state is played
            // once, in silence, before every input, so that an input's first
            // blocks glide from it and not from the input before.
            void settle()
            {
                processor.prepareToPlay (rate, blockSize);
                const int channels = std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
                juce::AudioBuffer<float> silence (channels, blockSize);
                silence.clear();
                juce::MidiBuffer midi;
                processor.processBlock (silence, midi);
                checkOutput (silence);
            }
        };

        void expectKnownState (Subject& s)
        {
            juce::MemoryBlock before;
            s.processor.getStateInformation (before);
            if (before != known || parameterValues (s.processor) != knownValues)
                fail ("an input does not start from the known state");
        }

        static std::vector<char> bytesOf (const juce::MemoryBlock& block)
        {
            const auto* begin = static_cast<const char*> (block.getData());
            return { begin, begin + block.getSize() };
        }

        // Loads the block, checks what the processor gives back, and plays.
        Outcome outcomeOf (Subject& s, const void* data, size_t size)
        {
            auto& processor = s.processor;
            Outcome outcome;
            s.notifications.count = 0;
            // The block is classified after the load, so that a fault in JUCE's
            // reading shows under the processor's own call.
            processor.setStateInformation (data, static_cast<int> (size));
            outcome.accepted = ! refused (data, size, processor.parameters.state.getType());
            outcome.notifications = s.notifications.count;

            checkParameterRange (processor);
            juce::MemoryBlock after;
            processor.getStateInformation (after);
            outcome.values = parameterValues (processor);
            if (! outcome.accepted)
            {
                if (after != known)
                    fail ("a refused block changed the processor's state");
                if (outcome.values != knownValues)
                    fail ("a refused block changed a parameter value");
                s.notifications.expectNone ("a refused block told the host of a parameter change");
            }
            else
            {
                // What a processor saves it must take back as it is: the same
                // bytes, the same values, and nothing for the host to hear.
                checkSavedState (after.getData(), after.getSize(), shape);
                s.notifications.count = 0;
                processor.setStateInformation (after.getData(), static_cast<int> (after.getSize()));
                juce::MemoryBlock again;
                processor.getStateInformation (again);
                if (again != after)
                {
                    printWhereStatesDiffer (after.getData(), after.getSize(), again.getData(), again.getSize());
                    fail ("loading a saved state and saving again changed the bytes");
                }
                if (parameterValues (processor) != outcome.values)
                    fail ("loading a saved state changed a parameter value");
                s.notifications.expectNone ("loading a saved state told the host of a parameter change");
            }
            outcome.state = bytesOf (after);

            play (processor);
            checkParameterRange (processor);
            return outcome;
        }

        void play (Processor& processor)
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

        void restoreIfChanged (const Outcome& outcome)
        {
            if (outcome.state == bytesOf (known))
                return;
            subject->processor.setStateInformation (known.getData(), static_cast<int> (known.getSize()));
            juce::MemoryBlock restored;
            subject->processor.getStateInformation (restored);
            if (restored != known || parameterValues (subject->processor) != knownValues)
            {
                printWhereStatesDiffer (known.getData(), known.getSize(), restored.getData(), restored.getSize());
                fail ("loading the known state again did not give it back");
            }
        }

        // Often enough that a fault is pinned within a few dozen inputs of its
        // cause, rarely enough to cost about a tenth of the time.
        static constexpr unsigned freshEvery = 8;
        static constexpr unsigned probeEvery = 32;

        const bool holdsNote;
        const std::vector<float> signal;
        const juce::MemoryBlock probe = probeBlock<Processor>();
        Outcome probeReference;
        std::unique_ptr<Subject> subject;
        juce::MemoryBlock known;
        std::vector<float> knownValues;
        StateShape shape;
        unsigned inputs = 0, accepted = 0;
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
