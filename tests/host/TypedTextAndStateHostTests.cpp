// What a host hands a plug-in as text: a saved state that another tool or a
// damaged project filled with values that are no numbers or with content of
// its own, and what a user types into the host's generic editor. Each bundle
// is loaded straight from its module as a DAW loads it: the factory makes the
// component and the edit controller, the host connects them and gives them
// its run loop (so the calling thread is the plug-in's message thread, as a
// DAW's UI thread is) and its component handler, and it keeps every value the
// plug-in tells it of: the host shows and automates with those.
#include "HostSupport.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/gui/iplugview.h>
#include <public.sdk/source/common/memorystream.h>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace host_test;

namespace
{
    using Block = std::vector<char>;
    using Steinberg::tresult;
    using Steinberg::Vst::ParamID;

    struct Module
    {
        const char* file;
        int ownParameters;   // JUCE's wrapper adds its bypass beside them
    };

    const Module lumtaro { "Lumtaro.vst3", 12 };
    const Module lumtaroFx { "LumtaroFX.vst3", 12 };
    const Module nerrin { "Nerrin.vst3", 21 };

    std::string moduleName (const Module& module)
    {
        return juce::File (module.file).getFileNameWithoutExtension().toStdString();
    }

    bool isNormalised (double value) { return std::isfinite (value) && value >= 0.0 && value <= 1.0; }

    //==============================================================================
    // The DAW's side: its component handler, which keeps the values the plug-in
    // tells it of (by performEdit, or by asking it to read every value again,
    // which is how JUCE's wrapper tells of a state load), and its run loop,
    // which serves the plug-in's file descriptors on the calling thread.
    class Host final : public Steinberg::Vst::IComponentHandler, public Steinberg::Linux::IRunLoop
    {
    public:
        Steinberg::Vst::IEditController* controller = nullptr;
        std::vector<std::pair<ParamID, double>> told;

        tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override
        {
            using Steinberg::FUnknownPrivate::iidEqual;
            if (iidEqual (iid, Steinberg::Vst::IComponentHandler_iid) || iidEqual (iid, Steinberg::FUnknown_iid))
                *object = static_cast<Steinberg::Vst::IComponentHandler*> (this);
            else if (iidEqual (iid, Steinberg::Linux::IRunLoop_iid))
                *object = static_cast<Steinberg::Linux::IRunLoop*> (this);
            else
            {
                *object = nullptr;
                return Steinberg::kNoInterface;
            }
            return Steinberg::kResultOk;
        }

        // Outlives every object of the plug-in's that holds it.
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

        tresult PLUGIN_API beginEdit (ParamID) override { return Steinberg::kResultOk; }
        tresult PLUGIN_API endEdit (ParamID) override { return Steinberg::kResultOk; }

        tresult PLUGIN_API performEdit (ParamID id, Steinberg::Vst::ParamValue value) override
        {
            told.emplace_back (id, value);
            return Steinberg::kResultOk;
        }

        tresult PLUGIN_API restartComponent (Steinberg::int32 flags) override
        {
            if ((flags & Steinberg::Vst::kParamValuesChanged) != 0 && controller != nullptr)
            {
                Steinberg::Vst::ParameterInfo info {};
                for (Steinberg::int32 i = 0; i < controller->getParameterCount(); ++i)
                    if (controller->getParameterInfo (i, info) == Steinberg::kResultOk)
                        told.emplace_back (info.id, controller->getParamNormalized (info.id));
            }
            return Steinberg::kResultOk;
        }

        tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler,
                                                 Steinberg::Linux::FileDescriptor fd) override
        {
            handlers.emplace_back (handler, fd);
            return Steinberg::kResultTrue;
        }

        tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override
        {
            handlers.erase (std::remove_if (handlers.begin(), handlers.end(), [handler] (const auto& h) { return h.first == handler; }),
                            handlers.end());
            return Steinberg::kResultTrue;
        }

        // JUCE's wrapper asks for no timer: its own run through its descriptors.
        tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler*, Steinberg::Linux::TimerInterval) override
        {
            return Steinberg::kResultTrue;
        }

        tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler*) override { return Steinberg::kResultTrue; }

        // What the plug-in posted to its message thread runs now, as a DAW's
        // event loop would run it before the user's next action.
        void serve()
        {
            for (int round = 0; round < 1000; ++round)
            {
                bool served = false;
                const auto current = handlers;
                for (const auto& [handler, fd] : current)
                {
                    pollfd p { fd, POLLIN, 0 };
                    const bool stillRegistered = std::find (handlers.begin(), handlers.end(), std::make_pair (handler, fd)) != handlers.end();
                    if (stillRegistered && poll (&p, 1, 0) > 0 && (p.revents & POLLIN) != 0)
                    {
                        handler->onFDIsSet (fd);
                        served = true;
                    }
                }
                if (! served)
                    return;
            }
        }

    private:
        std::vector<std::pair<Steinberg::Linux::IEventHandler*, Steinberg::Linux::FileDescriptor>> handlers;
    };

    //==============================================================================
    struct ParameterInfo
    {
        ParamID id;
        std::string title;
        double defaultValue;
    };

    // One instance of a bundle, made from its module's own factory.
    class Instance
    {
    public:
        explicit Instance (const Module& module)
        {
            try
            {
                open (module);
            }
            catch (...)
            {
                close();
                throw;
            }
        }

        ~Instance() { close(); }

        Instance (const Instance&) = delete;
        Instance& operator= (const Instance&) = delete;

        // As a DAW restores a project: the component reads the block, then the
        // controller reads the same stream again from its start.
        tresult load (const Block& block)
        {
            Block copy (block);
            Steinberg::MemoryStream stream (copy.data(), static_cast<Steinberg::TSize> (copy.size()));
            const auto result = component->setState (&stream);
            stream.seek (0, Steinberg::IBStream::kIBSeekSet, nullptr);
            controller->setComponentState (&stream);
            host.serve();
            return result;
        }

        Block save()
        {
            Steinberg::MemoryStream stream;
            if (component->getState (&stream) != Steinberg::kResultOk)
                throw std::runtime_error ("getState failed");
            return { stream.getData(), stream.getData() + stream.getSize() };
        }

        const std::vector<ParameterInfo>& parameters() const { return own; }

        const ParameterInfo& parameter (const std::string& title) const
        {
            for (const auto& p : own)
                if (p.title == title)
                    return p;
            throw std::runtime_error ("no parameter " + title);
        }

        double value (ParamID id) { return controller->getParamNormalized (id); }

        // By title: what the host shows for each of our parameters.
        std::map<std::string, double> values()
        {
            std::map<std::string, double> result;
            for (const auto& p : own)
                result[p.title] = value (p.id);
            return result;
        }

        void set (ParamID id, double normalised)
        {
            controller->setParamNormalized (id, normalised);
            host.serve();
        }

        tresult valueForText (ParamID id, const std::string& text, double& result)
        {
            const auto string = juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
            std::u16string buffer (reinterpret_cast<const char16_t*> (string.toUTF16().getAddress()));
            return controller->getParamValueByString (id, reinterpret_cast<Steinberg::Vst::TChar*> (buffer.data()), result);
        }

        std::string textForValue (ParamID id, double normalised)
        {
            Steinberg::Vst::String128 text {};
            if (controller->getParamStringByValue (id, normalised, text) != Steinberg::kResultOk)
                return "(no text)";
            return toUtf8 (text);
        }

        Host host;

    private:
        void open (const Module& module)
        {
            const auto so = bundle (module.file).getChildFile ("Contents/x86_64-linux")
                                .getChildFile (juce::File (module.file).getFileNameWithoutExtension() + ".so");
            library = dlopen (so.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
            if (library == nullptr)
                throw std::runtime_error (dlerror());
            auto entry = reinterpret_cast<bool (*) (void*)> (dlsym (library, "ModuleEntry"));
            auto exit = reinterpret_cast<bool (*)()> (dlsym (library, "ModuleExit"));
            auto getFactory = reinterpret_cast<Steinberg::IPluginFactory* (*)()> (dlsym (library, "GetPluginFactory"));
            if (entry == nullptr || exit == nullptr || getFactory == nullptr || ! entry (library))
                throw std::runtime_error ("missing module entry points");
            exitModule = exit;
            factory = getFactory();

            // The host's run loop makes the thread that creates the plug-in its
            // message thread, as a DAW's UI thread is.
            if (auto* factory3 = query<Steinberg::IPluginFactory3> (*factory, Steinberg::IPluginFactory3_iid))
            {
                factory3->setHostContext (static_cast<Steinberg::Linux::IRunLoop*> (&host));
                factory3->release();
            }

            for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
            {
                Steinberg::PClassInfo info {};
                factory->getClassInfo (i, &info);
                const std::string category = info.category;
                if (category == "Audio Module Class" && component == nullptr)
                    component = make<Steinberg::Vst::IComponent> (info.cid, Steinberg::Vst::IComponent_iid);
                else if (category == "Component Controller Class" && controller == nullptr)
                    controller = make<Steinberg::Vst::IEditController> (info.cid, Steinberg::Vst::IEditController_iid);
            }
            if (component == nullptr || controller == nullptr)
                throw std::runtime_error ("the module made no component or no edit controller");

            component->initialize (static_cast<Steinberg::Vst::IComponentHandler*> (&host));
            controller->initialize (static_cast<Steinberg::Vst::IComponentHandler*> (&host));
            componentPoint = query<Steinberg::Vst::IConnectionPoint> (*component, Steinberg::Vst::IConnectionPoint_iid);
            controllerPoint = query<Steinberg::Vst::IConnectionPoint> (*controller, Steinberg::Vst::IConnectionPoint_iid);
            if (componentPoint == nullptr || controllerPoint == nullptr)
                throw std::runtime_error ("component and controller cannot be connected");
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
            connected = true;
            controller->setComponentHandler (&host);
            host.controller = controller;
            host.serve();

            // Ours are the automatable ones beside the bypass; the MIDI controller
            // mapping the wrapper adds for an instrument is not.
            Steinberg::Vst::ParameterInfo info {};
            for (Steinberg::int32 i = 0; i < controller->getParameterCount(); ++i)
                if (controller->getParameterInfo (i, info) == Steinberg::kResultOk
                    && (info.flags & Steinberg::Vst::ParameterInfo::kCanAutomate) != 0
                    && (info.flags & Steinberg::Vst::ParameterInfo::kIsBypass) == 0)
                    own.push_back ({ info.id, toUtf8 (info.title), info.defaultNormalizedValue });
            if (static_cast<int> (own.size()) != module.ownParameters)
                throw std::runtime_error ("the controller does not list the module's own parameters");
        }

        void close()
        {
            host.serve();
            if (connected)
            {
                componentPoint->disconnect (controllerPoint);
                controllerPoint->disconnect (componentPoint);
            }
            for (auto* point : { componentPoint, controllerPoint })
                if (point != nullptr)
                    point->release();
            host.controller = nullptr;
            if (controller != nullptr)
            {
                controller->setComponentHandler (nullptr);
                controller->terminate();
                controller->release();
            }
            if (component != nullptr)
            {
                component->terminate();
                component->release();
            }
            if (factory != nullptr)
                factory->release();
            if (exitModule != nullptr)
                exitModule();
            if (library != nullptr)
                dlclose (library);
        }

        template <typename Interface>
        Interface* make (const Steinberg::TUID cid, const Steinberg::TUID iid)
        {
            void* object = nullptr;
            if (factory->createInstance (reinterpret_cast<Steinberg::FIDString> (cid), reinterpret_cast<Steinberg::FIDString> (iid),
                                         &object) != Steinberg::kResultOk)
                return nullptr;
            return static_cast<Interface*> (object);
        }

        void* library = nullptr;
        bool (*exitModule)() = nullptr;
        Steinberg::IPluginFactory* factory = nullptr;
        Steinberg::Vst::IComponent* component = nullptr;
        Steinberg::Vst::IEditController* controller = nullptr;
        Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
        Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;
        bool connected = false;
        std::vector<ParameterInfo> own;
    };

    //==============================================================================
    // A state the bundle saved is our binary XML block (it carries its own
    // length) followed by the wrapper's trailer.
    size_t ourPartSize (const Block& block)
    {
        std::uint32_t length = 0;
        for (int i = 0; i < 4; ++i)
            length |= std::uint32_t (static_cast<unsigned char> (block[static_cast<size_t> (4 + i)])) << (8 * i);
        return 8 + size_t (length) + 1;
    }

    Block trailerOf (const Block& block) { return { block.begin() + static_cast<std::ptrdiff_t> (ourPartSize (block)), block.end() }; }

    std::unique_ptr<juce::XmlElement> xmlOf (const Block& block)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (block.data(), static_cast<int> (block.size()));
        if (xml == nullptr)
            throw std::runtime_error ("the state does not read as ours");
        return xml;
    }

    // Our part as JUCE writes it, the given trailer after it.
    Block withTrailer (const juce::MemoryBlock& ours, const Block& trailer)
    {
        Block block (static_cast<const char*> (ours.getData()), static_cast<const char*> (ours.getData()) + ours.getSize());
        block.insert (block.end(), trailer.begin(), trailer.end());
        return block;
    }

    Block blockOf (const juce::XmlElement& xml, const Block& trailer)
    {
        juce::MemoryBlock ours;
        juce::AudioProcessor::copyXmlToBinary (xml, ours);
        return withTrailer (ours, trailer);
    }

    // JUCE's binary XML header, the text as it stands and the closing 0 byte.
    Block blockOf (const std::string& text, const Block& trailer)
    {
        juce::MemoryBlock ours;
        ours.append ("VC2!", 4);
        const auto length = static_cast<std::uint32_t> (text.size());
        for (int i = 0; i < 4; ++i)
        {
            const auto byte = static_cast<char> (length >> (8 * i));
            ours.append (&byte, 1);
        }
        ours.append (text.data(), text.size());
        ours.append ("", 1);
        return withTrailer (ours, trailer);
    }

    std::map<std::string, std::string> parametersIn (const Block& block)
    {
        const auto xml = xmlOf (block);
        std::map<std::string, std::string> values;
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            values[param->getStringAttribute ("id").toStdString()] = param->getStringAttribute ("value").toStdString();
        return values;
    }

    //==============================================================================
    // One instance of each module serves the saved-state cases. It saves its
    // defaults, then a state with every parameter of ours away from its default.
    struct Subject
    {
        std::unique_ptr<Instance> instance;
        Block defaults, saved;
        std::map<std::string, double> savedValues;   // as the host reads them after loading `saved`
    };

    std::map<std::string, Subject>& subjects()
    {
        static std::map<std::string, Subject> s;
        return s;
    }

    Subject& subject (const Module& module)
    {
        auto& s = subjects()[module.file];
        if (s.instance == nullptr)
        {
            s.instance = std::make_unique<Instance> (module);
            auto& instance = *s.instance;
            s.defaults = instance.save();
            for (const auto& p : instance.parameters())
                instance.set (p.id, p.defaultValue < 0.5 ? 0.8 : 0.2);
            s.saved = instance.save();
            if (instance.load (s.saved) != Steinberg::kResultTrue)
                throw std::runtime_error ("the module's own state does not load");
            s.savedValues = instance.values();
            for (const auto& p : instance.parameters())
                if (std::abs (s.savedValues[p.title] - p.defaultValue) < 0.01)
                    throw std::runtime_error ("the saved state holds " + p.title + " at its default");
        }
        return s;
    }

    // Every value the host holds or was told is a normalised value.
    void expectOnlyNormalisedValues (Instance& instance)
    {
        for (const auto& p : instance.parameters())
            EXPECT_TRUE (isNormalised (instance.value (p.id))) << p.title << " reads " << instance.value (p.id);
        for (const auto& [id, value] : instance.host.told)
            EXPECT_TRUE (isNormalised (value)) << "the host was told " << value << " for parameter " << id;
    }

    template <typename Param>
    class SavedStateTest : public ::testing::TestWithParam<Param>
    {
    public:
        static void TearDownTestSuite() { subjects().clear(); }
    };

    //==============================================================================
    // One parameter's saved value replaced by text that is no finite number.
    struct BadValueCase
    {
        const Module* module;
        const char* title;
        const char* id;
        std::string value;
        std::string name;
    };

    void PrintTo (const BadValueCase& c, std::ostream* os) { *os << c.name; }

    std::vector<BadValueCase> badValueCases()
    {
        struct Target
        {
            const Module* module;
            const char* title;
            const char* id;
        };
        // A choice, a whole number, a number and a switch of each module.
        const Target targets[] = {
            { &lumtaro, "Bands", "bands" },           { &lumtaro, "Unison Voices", "voices" },
            { &lumtaro, "Mix", "mix" },               { &lumtaro, "Unison", "unison" },
            { &lumtaroFx, "Bands", "bands" },         { &lumtaroFx, "Level", "level" },
            { &nerrin, "Delay Time", "delayDiv" },    { &nerrin, "Low Cut", "lowCut" },
            { &nerrin, "Output", "output" },          { &nerrin, "Tone On", "toneOn" },
        };
        const std::pair<const char*, const char*> values[] = {
            { "nan", "nan" },        { "NaN", "NaNMixedCase" }, { "-nan", "minusNan" },   { "inf", "inf" },
            { "-inf", "minusInf" },  { "1e400", "beyondADouble" }, { "abc", "letters" }, { "", "empty" },
        };

        std::vector<BadValueCase> cases;
        for (const auto& t : targets)
            for (const auto& [value, valueName] : values)
                cases.push_back ({ t.module, t.title, t.id, value, moduleName (*t.module) + "_" + t.id + "_" + valueName });
        return cases;
    }

    using SavedValueNoFiniteNumber = SavedStateTest<BadValueCase>;
}

// Loaded over the saved state and over the defaults, so that a value kept from
// before shows either way: the parameter comes back at its default and every
// other as saved, in what the host reads and in what the plug-in saves next,
// and nothing the host holds or is told lies outside [0, 1].
TEST_P (SavedValueNoFiniteNumber, LoadsAsTheDefault)
{
    const auto& c = GetParam();
    auto& s = subject (*c.module);
    auto& instance = *s.instance;
    const auto& target = instance.parameter (c.title);

    auto xml = xmlOf (s.saved);
    auto* param = xml->getChildByAttribute ("id", c.id);
    ASSERT_NE (param, nullptr);
    param->setAttribute ("value", juce::String (c.value));
    const auto block = blockOf (*xml, trailerOf (s.saved));

    auto expectedSaved = parametersIn (s.saved);
    expectedSaved[c.id] = parametersIn (s.defaults).at (c.id);

    const std::pair<const char*, const Block*> befores[] = { { "after the saved state", &s.saved },
                                                              { "after the defaults", &s.defaults } };
    for (const auto& [what, before] : befores)
    {
        SCOPED_TRACE (what);
        ASSERT_EQ (instance.load (*before), Steinberg::kResultTrue);
        instance.host.told.clear();

        EXPECT_EQ (instance.load (block), Steinberg::kResultTrue);
        for (const auto& p : instance.parameters())
            EXPECT_NEAR (instance.value (p.id), p.title == target.title ? p.defaultValue : s.savedValues.at (p.title), 1.0e-6)
                << p.title;
        expectOnlyNormalisedValues (instance);
        EXPECT_FALSE (instance.host.told.empty()) << "the host was not told of the load";
        EXPECT_EQ (parametersIn (instance.save()), expectedSaved);
    }
}

namespace
{
    std::string badValueName (const ::testing::TestParamInfo<BadValueCase>& test) { return test.param.name; }
}

INSTANTIATE_TEST_SUITE_P (Modules, SavedValueNoFiniteNumber, ::testing::ValuesIn (badValueCases()), badValueName);

namespace
{
    using ForeignContent = SavedStateTest<const Module*>;

    std::string letters (size_t n)
    {
        std::string s;
        for (size_t i = 0; i < n; ++i)
            s += static_cast<char> ('a' + i % 26);
        return s;
    }

    int countElements (const juce::XmlElement& e)
    {
        int n = 1;
        for (const auto* child : e.getChildIterator())
            n += countElements (*child);
        return n;
    }

    int countAttributes (const juce::XmlElement& e)
    {
        int n = e.getNumAttributes();
        for (const auto* child : e.getChildIterator())
            n += countAttributes (*child);
        return n;
    }
}

namespace
{
    // A block with foreign content over the saved values, loaded on top of the
    // defaults: the saved values come back, and the host holds and hears only
    // normalised values.
    void loadOverTheDefaults (Subject& s, const Block& block)
    {
        auto& instance = *s.instance;
        ASSERT_EQ (instance.load (s.defaults), Steinberg::kResultTrue);
        instance.host.told.clear();
        EXPECT_EQ (instance.load (block), Steinberg::kResultTrue);
        EXPECT_EQ (instance.values(), s.savedValues);
        expectOnlyNormalisedValues (instance);
    }
}

// A block as full of what is not ours as the check lets in: unknown root
// attributes and elements, nested ones, a second PARAM for each parameter (with
// the default value, after the real one) and PARAMs of no parameter, up to the
// limits of 256 elements and 1024 attributes in all, in most of a megabyte.
// Only our values are taken, and what is saved after it is as small as our own
// state and stays the same through any number of loads and saves.
TEST_P (ForeignContent, IsNotSavedAgain)
{
    const auto& module = *GetParam();
    auto& s = subject (module);
    auto& instance = *s.instance;

    auto xml = xmlOf (s.saved);
    const auto defaults = parametersIn (s.defaults);
    std::vector<juce::XmlElement*> ours (xml->getChildIterator().begin(), xml->getChildIterator().end());
    for (auto* param : ours)
    {
        param->setAttribute ("note", letters (40));
        auto* second = xml->createNewChildElement ("PARAM");
        second->setAttribute ("id", param->getStringAttribute ("id"));
        second->setAttribute ("value", juce::String (defaults.at (param->getStringAttribute ("id").toStdString())));
    }
    for (const auto* id : { "foreign", "MIX", "" })
        xml->createNewChildElement ("PARAM")->setAttribute ("id", id);
    auto* nested = xml->createNewChildElement ("sub");
    for (int depth = 0; depth < 5; ++depth)
        nested = nested->createNewChildElement ("sub" + juce::String (depth));
    xml->setAttribute ("uiWidth", "812.9");

    for (int i = 0; countElements (*xml) < 256; ++i)
        xml->createNewChildElement ("extra" + juce::String (i))->setAttribute ("data", letters (300));
    for (int i = 0; countAttributes (*xml) < 1024; ++i)
        xml->setAttribute ("x" + juce::String (i), letters (1000));

    const auto block = blockOf (*xml, trailerOf (s.saved));
    ASSERT_GT (block.size(), size_t (750000));
    ASSERT_LT (block.size(), size_t (1 << 20));

    loadOverTheDefaults (s, block);

    const auto once = instance.save();
    EXPECT_LT (once.size(), size_t (4096));
    EXPECT_LE (once.size(), s.saved.size() + 16);
    const auto root = xmlOf (once);
    EXPECT_EQ (root->getStringAttribute ("uiWidth"), "812") << "a root property is a whole number";
    EXPECT_EQ (countElements (*root), 1 + module.ownParameters);
    EXPECT_EQ (countAttributes (*root), countAttributes (*xmlOf (s.saved)) + 1);
    EXPECT_EQ (parametersIn (once), parametersIn (s.saved));

    ASSERT_EQ (instance.load (once), Steinberg::kResultTrue);
    const auto twice = instance.save();
    EXPECT_TRUE (twice == once) << "saved again: " << twice.size() << " bytes, before: " << once.size();
    ASSERT_EQ (instance.load (twice), Steinberg::kResultTrue);
    const auto thrice = instance.save();
    EXPECT_TRUE (thrice == once) << "saved again: " << thrice.size() << " bytes, before: " << once.size();
    EXPECT_EQ (instance.values(), s.savedValues);
}

// A foreign element whose attribute holds 262,200 '>' characters, as the check
// lets them in (raw, which an attribute may hold). Saved again as JUCE writes
// '>' (four bytes each), it would be larger than the check lets back in, and
// the project's next load would lose every setting.
TEST_P (ForeignContent, LongMarkupAttributeDoesNotGrowTheNextSave)
{
    const auto& module = *GetParam();
    auto& s = subject (module);
    auto& instance = *s.instance;

    auto text = xmlOf (s.saved)->toString (juce::XmlElement::TextFormat().singleLine()).toStdString();
    const auto closing = text.rfind ("</");
    ASSERT_NE (closing, std::string::npos);
    text.insert (closing, "<foreign markup=\"" + std::string (262200, '>') + "\"/>");
    const auto block = blockOf (text, trailerOf (s.saved));
    ASSERT_LT (block.size(), size_t (1 << 20));

    loadOverTheDefaults (s, block);

    const auto next = instance.save();
    EXPECT_LT (next.size(), size_t (4096));
    EXPECT_TRUE (next == s.saved) << "saved: " << next.size() << " bytes, the state without the element: " << s.saved.size();

    Instance fresh (module);
    EXPECT_EQ (fresh.load (next), Steinberg::kResultTrue);
    EXPECT_EQ (fresh.values(), s.savedValues);
    EXPECT_EQ (parametersIn (fresh.save()), parametersIn (s.saved));
}

namespace
{
    std::string modulesName (const ::testing::TestParamInfo<const Module*>& test) { return moduleName (*test.param); }
}

INSTANTIATE_TEST_SUITE_P (Modules, ForeignContent, ::testing::Values (&lumtaro, &lumtaroFx, &nerrin), modulesName);

namespace
{
    //==============================================================================
    // Typed text for one parameter: a valid entry and the text the parameter
    // shows for what it reads, and an entry beyond one end of its range.
    struct TypedRow
    {
        const Module* module;
        const char* title;
        const char* valid;
        const char* validReadsAs;
        const char* outOfRange;
        double outOfRangeEnd;
        bool namesChoices = false;   // reads the name of a choice; see the test
    };

    void PrintTo (const TypedRow& r, std::ostream* os) { *os << r.module->file << " " << r.title; }

    std::vector<TypedRow> typedRows()
    {
        std::vector<TypedRow> rows;
        for (const auto* module : { &lumtaro, &lumtaroFx })
        {
            const TypedRow vocoder[] = {
                { module, "Carrier", "Square", "Square", "Triangle", 0.0, true },
                { module, "Unison", "on", "On", "5", 1.0 },
                { module, "Unison Voices", "5", "5", "99", 1.0 },
                { module, "PWM", "0.3", "30%", "7", 1.0 },
                { module, "Bands", "12", "12", "64", 0.0, true },
                { module, "Clarity", "0.25", "25%", "-3", 0.0 },
                { module, "Formant", "6", "+6.0 st", "40", 1.0 },
                { module, "Mix", "0.4", "40%", "2", 1.0 },
                { module, "Width", "0.9", "90%", "-1", 0.0 },
                { module, "Level", "-6", "-6.0 dB", "100", 1.0 },
                { module, "Sustain", "1", "On", "-7", 1.0 },
                { module, "Carrier Solo", "true", "On", "2.5", 1.0 },
            };
            rows.insert (rows.end(), std::begin (vocoder), std::end (vocoder));
        }
        const TypedRow chain[] = {
            { &nerrin, "Comp", "25", "25 %", "250", 1.0 },
            { &nerrin, "Drive", "60 %", "60 %", "-20", 0.0 },
            { &nerrin, "Air", "10", "10 %", "1000", 1.0 },
            { &nerrin, "Width", "75", "75 %", "-1", 0.0 },
            { &nerrin, "Delay", "40", "40 %", "101", 1.0 },
            { &nerrin, "Delay Time", "1/4 dotted", "1/4 dotted", "1/16", 0.0, true },
            { &nerrin, "Delay Sync", "off", "Off", "3", 1.0 },
            { &nerrin, "Delay Free Time", "500", "500 ms", "9999", 1.0 },
            { &nerrin, "Tempo (no host)", "120", "120 BPM", "-5", 0.0 },
            { &nerrin, "Reverb", "80", "80 %", "-50", 0.0 },
            { &nerrin, "Shimmer", "5", "5 %", "300", 1.0 },
            { &nerrin, "Low Cut", "200", "200 Hz", "5000", 1.0 },
            { &nerrin, "High Cut", "5k", "5.0 kHz", "90k", 1.0 },
            { &nerrin, "Mix", "30", "30 %", "-100", 0.0 },
            { &nerrin, "Unison", "1", "On", "-1", 1.0 },
            { &nerrin, "Tone On", "0", "Off", "9", 1.0 },
            { &nerrin, "Space On", "no", "Off", "-3", 1.0 },
            { &nerrin, "Echo On", "false", "Off", "12", 1.0 },
            { &nerrin, "Verb On", "off", "Off", "8", 1.0 },
            { &nerrin, "Decay", "3", "3.0 s", "60", 1.0 },
            { &nerrin, "Output", "-3", "-3.0 dB", "-40", 0.0 },
        };
        rows.insert (rows.end(), std::begin (chain), std::end (chain));
        return rows;
    }

    // Text whose number is no finite number, and text with no number at all.
    const std::vector<std::string>& noFiniteNumber()
    {
        static const std::vector<std::string> texts {
            "nan", "NaN", "-nan", "inf", "-inf", "Infinity", "1e99999999999", "-1e99999999999", "1e400",
            std::string (100000, '9'), "-" + std::string (100000, '7') + ".5",
        };
        return texts;
    }

    const std::vector<std::string> noNumber { "", "abc", "Off", " ", "e5", "-", "." };

    // The instances the typed-text cases share, one per module.
    std::map<std::string, std::unique_ptr<Instance>>& typingInstances()
    {
        static std::map<std::string, std::unique_ptr<Instance>> instances;
        return instances;
    }

    class TypedText : public ::testing::TestWithParam<TypedRow>
    {
    public:
        static void TearDownTestSuite() { typingInstances().clear(); }

    protected:
        Instance& instanceFor (const Module& module)
        {
            auto& instance = typingInstances()[module.file];
            if (instance == nullptr)
                instance = std::make_unique<Instance> (module);
            return *instance;
        }
    };

    std::string shown (const std::string& text)
    {
        return text.size() > 40 ? text.substr (0, 12) + "... (" + std::to_string (text.size()) + " characters)" : "\"" + text + "\"";
    }
}

// What getParamValueByString hands the host for each text, with the parameter
// on a value of the valid entry's and on each end of its range in turn: always
// a normalised value, and the call succeeds. Text whose number is no finite
// number leaves the value as it is; text with no number reads as 0 does; a
// valid entry reads back as typed; an entry beyond the range reads as its end.
// A choice reads the name of one of its choices, and any other text, numbers
// of every kind included, as its first.
TEST_P (TypedText, ReachesTheHostAsANormalisedValue)
{
    const auto& row = GetParam();
    auto& instance = instanceFor (*row.module);
    const auto& p = instance.parameter (row.title);

    const auto typed = [&] (const std::string& text)
    {
        double result = -1.0;
        EXPECT_EQ (instance.valueForText (p.id, text, result), Steinberg::kResultTrue) << shown (text);
        EXPECT_TRUE (isNormalised (result)) << shown (text) << " gives " << result;
        return result;
    };

    const double valid = typed (row.valid);
    EXPECT_EQ (instance.textForValue (p.id, valid), row.validReadsAs) << "typed " << shown (row.valid);
    EXPECT_NEAR (typed (row.outOfRange), row.outOfRangeEnd, 1.0e-9) << "typed " << shown (row.outOfRange);

    const double zero = typed ("0");
    for (const double current : { valid, 0.0, 1.0 })
    {
        SCOPED_TRACE ("the parameter on " + std::to_string (current));
        instance.set (p.id, current);
        const double held = instance.value (p.id);
        ASSERT_NEAR (held, current, 1.0e-6);

        for (const auto& text : noFiniteNumber())
            EXPECT_NEAR (typed (text), row.namesChoices ? 0.0 : held, 1.0e-6) << shown (text);
        for (const auto& text : noNumber)
            EXPECT_NEAR (typed (text), zero, 1.0e-9) << shown (text);
        for (const auto* text : { "-2147483648", "2147483648", "-0", "1e-400", "0x10" })
            typed (text);
    }
}

namespace
{
    std::string rowName (const ::testing::TestParamInfo<TypedRow>& test)
    {
        auto name = moduleName (*test.param.module) + "_" + test.param.title;
        name.erase (std::remove_if (name.begin(), name.end(),
                                    [] (char c) { return ! std::isalnum (static_cast<unsigned char> (c)) && c != '_'; }),
                    name.end());
        return name;
    }
}

INSTANTIATE_TEST_SUITE_P (Modules, TypedText, ::testing::ValuesIn (typedRows()), rowName);
