/*
 * Helpers that let tests reach a built VST3 bundle two ways: through JUCE's VST3PluginFormat,
 * which scans the bundle and instantiates the plug-in as a host would (load), and through dlopen
 * of the bundle's shared object, whose entry points and raw IPluginFactory are read directly
 * (readFactory). readFactory fills one FactoryClass per published class from PClassInfo,
 * PClassInfo2 and PClassInfoW. When the component and controller classes are present, it also
 * creates short-lived instances to list programs and buses. The comparison and stream operators on
 * ClassDetails and BusDescription let assertions compare these records and print them on failure.
 * All factory objects are released before ModuleExit and dlclose are called.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstunits.h>
#pragma GCC diagnostic pop

#include <dlfcn.h>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

// What a DAW sees of a bundle: JUCE's VST3 hosting for the plug-in itself, and
// the module's raw factory for what JUCE's description does not carry.
namespace host_test
{
    inline juce::File bundle (const char* fileName)
    {
        // The path is only built here, not checked: a missing bundle shows up later, as no
        // description found or a failed dlopen.
        return juce::File (TALVANO_VST3_DIR).getChildFile (fileName);
    }

    struct Loaded
    {
        juce::PluginDescription description;
        std::unique_ptr<juce::AudioPluginInstance> instance;
    };

    // rate and block are the sample rate and block size handed to createInstanceFromDescription.
    inline Loaded load (const char* fileName, double rate = 48000.0, int block = 512)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundle (fileName).getFullPathName());
        // Exactly one description is required, so a file that yields none or several throws
        // instead of picking one.
        if (found.size() != 1)
            throw std::runtime_error (std::string ("expected one plug-in in ") + fileName);

        juce::String error;
        // The description is copied into the result before the instance is created from the same
        // entry, and the instance's ownership moves into Loaded.
        Loaded loaded { *found[0], format.createInstanceFromDescription (*found[0], rate, block, error) };
        if (loaded.instance == nullptr)
            throw std::runtime_error (("cannot instantiate: " + error).toStdString());
        return loaded;
    }

    // A hosted plug-in's parameter by the name it shows the host.
    inline juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& p, const juce::String& name)
    {
        // getName (100) truncates to 100 characters, so a longer name never matches. The first
        // parameter with an equal name wins, and nullptr means none matched.
        for (auto* param : p.getParameters())
            if (param->getName (100) == name)
                return param;
        return nullptr;
    }

    // What a factory publishes of one class, in its PClassInfo2 form and in
    // its UTF-16 (PClassInfoW) form.
    struct ClassDetails
    {
        std::string name, subCategories, vendor, version, sdkVersion;
        // The defaults -1 and all-ones stay when the factory lacks the interface or the call
        // fails. Since expectedDetails uses kManyInstances, such an unfilled record never compares
        // equal to an expected one.
        Steinberg::int32 cardinality = -1;
        Steinberg::uint32 classFlags = 0xffffffff;

        bool operator== (const ClassDetails& o) const
        {
            return std::tie (name, subCategories, vendor, version, sdkVersion, cardinality, classFlags)
                == std::tie (o.name, o.subCategories, o.vendor, o.version, o.sdkVersion, o.cardinality, o.classFlags);
        }
    };

    struct FactoryClass
    {
        std::string category, name;
        // The 16 raw bytes of the class ID, in the order the factory reports them.
        std::vector<unsigned char> cid;
        ClassDetails details, unicodeDetails;
    };

    // One bus as the audio component reports it to a host.
    struct BusDescription
    {
        Steinberg::Vst::MediaType mediaType;
        Steinberg::Vst::BusDirection direction;
        std::string name;
        Steinberg::int32 channelCount;
        Steinberg::Vst::BusType busType;
        Steinberg::uint32 flags;

        bool operator== (const BusDescription& o) const
        {
            return std::tie (mediaType, direction, name, channelCount, busType, flags)
                == std::tie (o.mediaType, o.direction, o.name, o.channelCount, o.busType, o.flags);
        }
    };

    inline std::ostream& operator<< (std::ostream& os, const BusDescription& b)
    {
        return os << (b.mediaType == Steinberg::Vst::kAudio ? "audio " : "event ")
                  << (b.direction == Steinberg::Vst::kInput ? "input \"" : "output \"") << b.name << "\", "
                  << b.channelCount << " channels, " << (b.busType == Steinberg::Vst::kMain ? "main" : "aux")
                  << ", flags " << b.flags;
    }

    struct Factory
    {
        std::string vendor;
        Steinberg::int32 flags = 0;
        std::vector<FactoryClass> classes;
        std::vector<std::string> programNames; // of the edit controller's program lists
        std::vector<BusDescription> buses;     // of the audio component, audio then event, inputs then outputs

        const FactoryClass* find (const std::string& category) const
        {
            for (const auto& c : classes)
                if (c.category == category)
                    return &c;
            return nullptr;
        }
    };

    inline std::string toUtf8 (const Steinberg::Vst::String128 text)
    {
        // Reads the UTF-16 text up to its terminating zero and converts it to UTF-8.
        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text))).toStdString();
    }

    template <typename Interface>
    Interface* create (Steinberg::IPluginFactory& factory, const FactoryClass& c, const Steinberg::TUID iid)
    {
        void* object = nullptr;
        // The stored ID bytes are reinterpreted as the FIDString createInstance expects. Failure
        // or a null object throws, and on success the caller holds a reference it must release.
        if (factory.createInstance (reinterpret_cast<Steinberg::FIDString> (c.cid.data()), iid, &object) != Steinberg::kResultOk
            || object == nullptr)
            throw std::runtime_error ("cannot create " + c.category);
        return static_cast<Interface*> (object);
    }

    template <typename Interface>
    Interface* query (Steinberg::FUnknown& object, const Steinberg::TUID iid)
    {
        void* result = nullptr;
        // Returns nullptr when the interface is unsupported; otherwise the caller holds a
        // reference from queryInterface and must release it.
        return object.queryInterface (iid, &result) == Steinberg::kResultOk ? static_cast<Interface*> (result) : nullptr;
    }

    // Creates component and edit controller as a host does, connects them, and
    // lists the controller's programs.
    inline std::vector<std::string> programsOf (Steinberg::IPluginFactory& factory, const FactoryClass& componentClass,
                                                const FactoryClass& controllerClass)
    {
        using namespace Steinberg;
        std::vector<std::string> names;

        auto* component = create<Vst::IComponent> (factory, componentClass, Vst::IComponent_iid);
        auto* controller = create<Vst::IEditController> (factory, controllerClass, Vst::IEditController_iid);
        // Both objects are initialised with no host context before any other call.
        component->initialize (nullptr);
        controller->initialize (nullptr);
        auto* componentPoint = query<Vst::IConnectionPoint> (*component, Vst::IConnectionPoint_iid);
        auto* controllerPoint = query<Vst::IConnectionPoint> (*controller, Vst::IConnectionPoint_iid);
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            // Connected in both directions, as a host does, so the two sides can exchange messages
            // before the programs are read.
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
        }
        Vst::IUnitInfo* units = nullptr;
        if (controller->queryInterface (Vst::IUnitInfo_iid, reinterpret_cast<void**> (&units)) == kResultOk && units != nullptr)
        {
            for (int32 list = 0; list < units->getProgramListCount(); ++list)
            {
                // Zero-initialised, so a failed getProgramListInfo leaves programCount at 0 and
                // the inner loop reads nothing for that list.
                Vst::ProgramListInfo info {};
                units->getProgramListInfo (list, info);
                for (int32 k = 0; k < info.programCount; ++k)
                {
                    Vst::String128 name {};
                    units->getProgramName (info.id, k, name);
                    // Names from every list go into one flat vector, list by list in index order.
                    names.push_back (toUtf8 (name));
                }
            }
            units->release();
        }

        // Teardown runs in reverse: disconnect, drop the connection-point references, terminate
        // controller then component, and finally release both.
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
            componentPoint->release();
            controllerPoint->release();
        }
        controller->terminate();
        component->terminate();
        controller->release();
        component->release();
        return names;
    }

    // Every bus of a freshly created and initialised audio component.
    inline std::vector<BusDescription> busesOf (Steinberg::IPluginFactory& factory, const FactoryClass& componentClass)
    {
        using namespace Steinberg;
        std::vector<BusDescription> buses;

        auto* component = create<Vst::IComponent> (factory, componentClass, Vst::IComponent_iid);
        component->initialize (nullptr);
        // Loop order gives audio before event and inputs before outputs, the order Factory::buses
        // documents.
        for (const auto type : { Vst::kAudio, Vst::kEvent })
            for (const auto direction : { Vst::kInput, Vst::kOutput })
                for (int32 i = 0; i < component->getBusCount (type, direction); ++i)
                {
                    // Zero-initialised, so a failed getBusInfo still pushes an entry, with an
                    // empty name and zero fields.
                    Vst::BusInfo info {};
                    component->getBusInfo (type, direction, i, info);
                    buses.push_back ({ info.mediaType, info.direction, toUtf8 (info.name), info.channelCount,
                                       info.busType, info.flags });
                }
        component->terminate();
        component->release();
        return buses;
    }

    inline Factory readFactory (const char* fileName)
    {
        // For a file name such as "Nerrin.vst3" this resolves
        // Nerrin.vst3/Contents/x86_64-linux/Nerrin.so.
        const auto so = bundle (fileName).getChildFile ("Contents/x86_64-linux")
                            .getChildFile (juce::File (fileName).getFileNameWithoutExtension() + ".so");
        // RTLD_NOW resolves every symbol at load time, so link errors surface here. RTLD_LOCAL
        // keeps the module's symbols out of the global namespace.
        void* handle = dlopen (so.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            throw std::runtime_error (dlerror());

        using Entry = bool (*) (void*);
        using Exit = bool (*)();
        using GetFactory = Steinberg::IPluginFactory* (*)();
        auto entry = reinterpret_cast<Entry> (dlsym (handle, "ModuleEntry"));
        auto exitModule = reinterpret_cast<Exit> (dlsym (handle, "ModuleExit"));
        auto getFactory = reinterpret_cast<GetFactory> (dlsym (handle, "GetPluginFactory"));
        // ModuleEntry receives the library handle and must return true before the factory is used.
        if (entry == nullptr || exitModule == nullptr || getFactory == nullptr || ! entry (handle))
            throw std::runtime_error ("missing module entry points");

        Factory result;
        auto* factory = getFactory();
        Steinberg::PFactoryInfo info {};
        factory->getFactoryInfo (&info);
        result.vendor = info.vendor;
        result.flags = info.flags;
        for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
        {
            Steinberg::PClassInfo ci {};
            factory->getClassInfo (i, &ci);
            // details and unicodeDetails start empty and keep their sentinel values unless the
            // matching factory interface fills them.
            FactoryClass c { ci.category, ci.name, { ci.cid, ci.cid + 16 }, {}, {} };

            // The IPluginFactory2 interface is queried again for each class and released inside
            // the same iteration.
            if (auto* factory2 = query<Steinberg::IPluginFactory2> (*factory, Steinberg::IPluginFactory2_iid))
            {
                Steinberg::PClassInfo2 i2 {};
                if (factory2->getClassInfo2 (i, &i2) == Steinberg::kResultOk)
                    c.details = { i2.name, i2.subCategories, i2.vendor, i2.version, i2.sdkVersion,
                                  i2.cardinality, i2.classFlags };
                factory2->release();
            }
            if (auto* factory3 = query<Steinberg::IPluginFactory3> (*factory, Steinberg::IPluginFactory3_iid))
            {
                Steinberg::PClassInfoW iw {};
                if (factory3->getClassInfoUnicode (i, &iw) == Steinberg::kResultOk)
                    c.unicodeDetails = { toUtf8 (iw.name), iw.subCategories, toUtf8 (iw.vendor), toUtf8 (iw.version),
                                         toUtf8 (iw.sdkVersion), iw.cardinality, iw.classFlags };
                factory3->release();
            }
            result.classes.push_back (c);
        }
        // These are the category strings VST3 defines for the audio component and the edit
        // controller classes.
        const auto* componentClass = result.find ("Audio Module Class");
        const auto* controllerClass = result.find ("Component Controller Class");
        if (componentClass != nullptr && controllerClass != nullptr)
            result.programNames = programsOf (*factory, *componentClass, *controllerClass);
        if (componentClass != nullptr)
            result.buses = busesOf (*factory, *componentClass);
        // The factory reference is dropped before ModuleExit, and the library is unloaded last,
        // after every object from it is gone.
        factory->release();
        exitModule();
        dlclose (handle);
        return result;
    }

    // What every published class of a module carries: its name, vendor and
    // version, the SDK that built it, any number of instances, and the
    // module's subcategories and class flags.
    inline ClassDetails expectedDetails (const char* name, const char* subCategories, Steinberg::uint32 classFlags)
    {
        // The SDK version expected is the SDK's own kVstVersionString, and each class is expected
        // to allow any number of instances.
        return { name, subCategories, "Talvano", "1.0.0", kVstVersionString, Steinberg::PClassInfo::kManyInstances, classFlags };
    }

    inline std::ostream& operator<< (std::ostream& os, const ClassDetails& d)
    {
        return os << "\"" << d.name << "\" [" << d.subCategories << "] " << d.vendor << " " << d.version << " ("
                  << d.sdkVersion << "), cardinality " << d.cardinality << ", flags " << d.classFlags;
    }

    // A VST3 class ID from its four words, each stored most significant byte first.
    inline std::vector<unsigned char> classId (uint32_t a, uint32_t b, const char* manufacturer, const char* plugin)
    {
        // Word a = 0x01020304 yields bytes 01 02 03 04; b follows in the same way, then the first
        // four characters of each code as they stand. Each code must therefore have at least four
        // characters, and the result is 16 bytes.
        std::vector<unsigned char> id;
        for (const uint32_t word : { a, b })
            for (int shift = 24; shift >= 0; shift -= 8)
                id.push_back (static_cast<unsigned char> (word >> shift));
        for (const char* code : { manufacturer, plugin })
            for (int i = 0; i < 4; ++i)
                id.push_back (static_cast<unsigned char> (code[i]));
        return id;
    }
}
