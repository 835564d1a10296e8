// The load as a whole: parse and version-check every file, build templates, the scene and
// its maps, resolve references, run the checks, and only then let anything wake.
#include "content/scene_loader.h"

#include <deque>
#include <exception>
#include <new>
#include <set>

#include "content/field_reader.h"
#include "content/json_location.h"
#include "content/load_failure.h"
#include "content/material_list.h"
#include "content/object_builder.h"

namespace ss::content {

using nlohmann::json;

namespace {

// A parse failure points at a byte, not at a value.
struct ParseFailure {
    std::string file;
    // Worked out at the throw, where the text is at hand, so the handler in Guarded can print line
    // and column without looking the file up again.
    TextPosition position;
    std::string what;
};

// Throws ParseFailure for text that is not JSON, for a member given twice in one object and for a
// number too large to hold. ParseFailure is not a json exception, so the throw inside the try
// passes the handlers below untouched.
json Parse(const ContentFile& file) {
    try {
        json doc = json::parse(file.text);
        // The parser accepts a repeated member and keeps a single value for it, so the finished
        // document no longer shows the repeat. It has to be looked for in the text.
        if (auto duplicate = FindDuplicateKey(file.text)) {
            const size_t slash = duplicate->pointer.rfind('/');
            throw ParseFailure{file.name, PositionOfOffset(file.text, duplicate->offset),
                               duplicate->pointer + ": member \"" +
                                   duplicate->pointer.substr(slash + 1) +
                                   "\" is given twice in one object"};
        }
        return doc;
    } catch (const json::parse_error& e) {
        // "[json.exception.parse_error.101] parse error at line 2, column 3: syntax error ..."
        std::string what = e.what();
        // The first ": " ends the library's prefix: in the example above it follows "column 3",
        // which leaves "syntax error ...". The position is dropped here because PositionOfOffset
        // supplies it.
        if (const size_t colon = what.find(": "); colon != std::string::npos)
            what = what.substr(colon + 2);
        // The library counts bytes from 1, with 0 for an unknown place: byte 1 becomes offset 0,
        // and 0 stays 0 instead of wrapping round.
        const size_t offset = e.byte > 0 ? e.byte - 1 : 0;
        throw ParseFailure{file.name, PositionOfOffset(file.text, offset),
                           "malformed JSON: " + what};
    } catch (const json::out_of_range& e) {
        // "[json.exception.out_of_range.406] number overflow parsing '1e999'": no position
        // comes with it, so point at the number itself.
        std::string what = e.what();
        if (const size_t close = what.find("] "); close != std::string::npos)
            what = what.substr(close + 2);
        size_t offset = 0;
        // In "number overflow parsing '1e999'" the quote is at 24 and the size is 31, so 31 - 24 -
        // 2 = 5 characters are taken: 1e999 without the closing quote.
        if (const size_t quote = what.find('\''); quote != std::string::npos) {
            const std::string token = what.substr(quote + 1, what.size() - quote - 2);
            // A token that is not found gives npos, which min turns into the end of the text.
            offset = std::min(file.text.find(token), file.text.size());
        }
        throw ParseFailure{file.name, PositionOfOffset(file.text, offset),
                           "malformed JSON: " + what};
    }
}

// The version is checked before the member names, so a file in another format is refused for its
// version and not for a member this build doesn't know.
void CheckTopLevel(const ContentFile& file, const json& doc,
                   std::initializer_list<const char*> allowed, const char* kind) {
    if (!doc.is_object())
        Fail(file.name, "",
             std::string("a ") + kind + " file: expected an object, got " + DescribeJson(doc));
    auto version = doc.find("version");
    if (version == doc.end()) {
        Fail(file.name, "",
             std::string("a ") + kind +
                 " file needs \"version\": " + std::to_string(kFormatVersion));
    }
    // The type test must come first: get would throw on a string and cut a fraction off a float. A
    // float is refused even when its value equals the version.
    if (!version->is_number_integer() || version->get<long long>() != kFormatVersion) {
        Fail(file.name, "/version",
             "\"version\": this build reads format version " + std::to_string(kFormatVersion) +
                 ", got " + DescribeJson(*version));
    }
    // This visits "version" as well, so each caller has to include it in allowed.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        bool known = false;
        for (const char* a : allowed) known = known || it.key() == a;
        if (!known) {
            std::string names;
            for (const char* a : allowed) names += (names.empty() ? "" : ", ") + std::string(a);
            Fail(file.name, PointerAppend("", it.key()),
                 "unknown member \"" + it.key() + "\" of a " + kind + " file (allowed: " + names +
                     ")");
        }
    }
}

// Checks presence only; the type of the value is left to the caller. The result refers into doc,
// so doc must outlive every use of it.
const json& Require(const ContentFile& file, const json& doc, const char* key, const char* kind) {
    auto it = doc.find(key);
    if (it == doc.end())
        Fail(file.name, "", std::string("a ") + kind + " file needs \"" + key + "\"");
    return *it;
}

// The scene's "maps" list, checked against the map files.
std::vector<size_t> MapOrder(const ContentFile& scene, const json& sceneDoc,
                             const std::vector<ContentFile>& maps,
                             const std::vector<json>& mapDocs) {
    // A scene without "maps" leaves this empty, which is fine with no map files; with one, that
    // file is refused below as not listed.
    std::vector<std::string> listed;
    if (auto it = sceneDoc.find("maps"); it != sceneDoc.end()) {
        if (!it->is_array())
            Fail(scene.name, "/maps",
                 "\"maps\": expected an array of map names, got " + DescribeJson(*it));
        for (size_t i = 0; i < it->size(); ++i) {
            const json& name = (*it)[i];
            if (!name.is_string())
                Fail(scene.name, PointerAppend("/maps", i),
                     "a map name: expected a string, got " + DescribeJson(name));
            listed.push_back(name.get<std::string>());
        }
    }
    std::vector<std::string> names;
    for (size_t m = 0; m < maps.size(); ++m) {
        // The [] of a const json may not be used for a missing key. The caller has therefore run
        // Require for "map" on each document, and "name" is tested with contains before it is
        // read.
        const json& root = mapDocs[m]["map"];
        if (!root.is_object() || !root.contains("name") || !root["name"].is_string()) {
            Fail(maps[m].name, "/map", "a map root needs \"name\" (a string)");
        }
        names.push_back(root["name"].get<std::string>());
        for (size_t k = 0; k < m; ++k) {
            if (names[k] == names[m])
                Fail(maps[m].name, "/map/name",
                     "map \"" + names[m] + "\" is also defined in " + maps[k].name);
        }
        if (std::find(listed.begin(), listed.end(), names[m]) == listed.end()) {
            Fail(maps[m].name, "/map/name",
                 "map \"" + names[m] + "\" is not listed in the scene's \"maps\"");
        }
    }
    // Names are now unique and all listed; what remains is that each listed name has a file and
    // occurs once. The result holds indexes into maps in the scene's order: files defining b, a
    // and a list of a, b give 1, 0.
    std::vector<size_t> order;
    for (size_t i = 0; i < listed.size(); ++i) {
        auto found = std::find(names.begin(), names.end(), listed[i]);
        if (found == names.end())
            Fail(scene.name, PointerAppend("/maps", i),
                 "no map file defines \"" + listed[i] + "\"");
        const size_t index = static_cast<size_t>(found - names.begin());
        // Besides refusing the repeat, this ensures that LoadContent moves each map document out
        // only once.
        if (std::find(order.begin(), order.end(), index) != order.end()) {
            Fail(scene.name, PointerAppend("/maps", i),
                 "map \"" + listed[i] + "\" is listed twice");
        }
        order.push_back(index);
    }
    return order;
}

// "file:line: pointer: what", for a refusal or a warning.
std::string Message(const LoadFailure& f, const std::vector<const ContentFile*>& files) {
    std::string where = f.file;
    for (const ContentFile* file : files) {
        // An empty pointer means the file as a whole, so the message is just "file: what", with no
        // line.
        if (file->name != f.file || f.pointer.empty()) continue;
        const TextPosition p = PositionOfPointer(file->text, f.pointer);
        if (p.line > 0) where += ":" + std::to_string(p.line);
        break;
    }
    if (!f.pointer.empty()) where += ": " + f.pointer;
    return where + ": " + f.what;
}

// Only registers the templates. The caller runs BuildTemplates once all are in, so a template can
// name one from a later file.
void AddTemplates(ObjectBuilder& builder, const std::vector<ContentFile>& templates,
                  std::deque<json>& docs) {
    for (const ContentFile& file : templates) {
        const json& doc = docs.emplace_back(Parse(file));
        CheckTopLevel(file, doc, {"version", "template"}, "template");
        builder.AddTemplate(file.name, Require(file, doc, "template", "template"), "/template");
    }
}

// For exceptions that carry no file of their own. LoadContent puts the scene first, so its
// failures name the scene.
std::string FirstName(const std::vector<const ContentFile*>& files) {
    return files.empty() ? std::string("content") : files.front()->name;
}

// Runs the load body; on failure undoes the builder's work and fills error.
void LogWarnings(const World& world, const ObjectBuilder& builder,
                 const std::vector<const ContentFile*>& files) {
    // Called only after Guarded has succeeded, so a refused load reports its error and no
    // warnings.
    for (const LoadWarning& w : builder.Warnings()) world.log().Warning(OneLine(Message(w, files)));
}

// Turns what body throws into a one-line error and a false result. The materials come by reference
// because body fills the list while it runs: those made before a throw must be seen here to be
// removed.
template <class Body>
bool Guarded(ObjectBuilder& builder, const std::vector<const ContentFile*>& files,
             std::string& error, Body body, World& world, std::vector<Material>& materials) {
    try {
        body();
        return true;
    } catch (const LoadFailure& f) {
        error = Message(f, files);
    } catch (const ParseFailure& f) {
        // ParseFailure has no base class, so the std::exception handler would not catch it. It
        // brings its own position and needs no lookup through Message.
        error = f.file + ":" + std::to_string(f.position.line) + ":" +
                std::to_string(f.position.column) + ": " + f.what;
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so its handler has to stand before the general
        // one.
        error = FirstName(files) + ": out of memory while loading";
    } catch (const std::exception& e) {
        error = FirstName(files) + ": the load failed: " + e.what();
    }
    error = OneLine(error);
    // Activate runs only after a true result, so the objects destroyed here are still asleep.
    builder.Rollback();
    RemoveMaterials(world, materials);
    return false;
}

}  // namespace

bool LoadContent(World& world, const ContentFiles& files, const LoadOptions& options,
                 LoadedContent& out, std::string& error) {
    std::vector<const ContentFile*> all{&files.scene};
    for (const auto& f : files.templates) all.push_back(&f);
    for (const auto& f : files.maps) all.push_back(&f);

    ObjectBuilder builder(world, options.maxObjects);
    // A deque keeps its elements in place as it grows at the end. A vector would move them and
    // leave the builder's pointers, and the scene reference below, dangling.
    std::deque<json> docs;  // the builder points into these until the load ends
    // Filled in place of out, which a failed load therefore leaves as it was.
    LoadedContent loaded;
    std::vector<Material> materials;
    const bool ok = Guarded(
        builder, all, error,
        [&] {
            const json& scene = docs.emplace_back(Parse(files.scene));
            CheckTopLevel(files.scene, scene,
                          {"version", "physics", "ui", "materials", "maps", "objects"}, "scene");
            loaded.settings = ReadSceneSettings(world, files.scene.name, scene);
            if (auto list = scene.find("materials"); list != scene.end()) {
                CreateMaterials(world, files.scene.name, *list, materials);
            }
            // All maps are parsed before any is built, since MapOrder needs every name. This
            // vector may still move its elements while it grows, as nothing points into them yet.
            std::vector<json> mapDocs;
            for (const ContentFile& file : files.maps) {
                mapDocs.push_back(Parse(file));
                CheckTopLevel(file, mapDocs.back(), {"version", "map"}, "map");
                Require(file, mapDocs.back(), "map", "map");
            }
            // Comes before the first template or object is made, so a wrong map list is refused
            // early.
            const std::vector<size_t> order = MapOrder(files.scene, scene, files.maps, mapDocs);
            AddTemplates(builder, files.templates, docs);
            builder.BuildTemplates();

            const json& objects = Require(files.scene, scene, "objects", "scene");
            if (!objects.is_array())
                Fail(files.scene.name, "/objects",
                     "\"objects\": expected an array, got " + DescribeJson(objects));
            for (size_t i = 0; i < objects.size(); ++i) {
                loaded.objects.push_back(builder.BuildSceneRoot(
                    files.scene.name, objects[i], PointerAppend("/objects", i), false));
            }
            for (size_t index : order) {
                // The document moves into docs before the builder sees it: mapDocs ends with this
                // lambda, while the builder is used after it.
                const json& map = docs.emplace_back(std::move(mapDocs[index]));
                loaded.maps.push_back(
                    builder.BuildSceneRoot(files.maps[index].name, map["map"], "/map", true));
            }
            // Waits until every root exists, so a field in the first scene object can refer to
            // something in the last map.
            builder.ResolveReferences();
            // Checks see the complete world while its scene roots are still asleep. The first
            // refusal ends the load and is rolled back like any other failure.
            for (const LoadCheck& check : options.checks) {
                LoadRefusal refusal = check(world);
                if (refusal.what.empty()) continue;
                const ObjectBuilder::Origin origin = builder.OriginOf(refusal.object);
                // No file means the refusal names no object, or one this load did not describe;
                // the scene file is named instead. Fail throws, so the next line always has a
                // file.
                if (origin.file == nullptr) Fail(files.scene.name, "", std::move(refusal.what));
                Fail(*origin.file, origin.pointer, std::move(refusal.what));
            }
        },
        world, materials);
    if (!ok) return false;
    LogWarnings(world, builder, all);
    // Held back until nothing can be refused any more, and applied before Activate so that objects
    // wake under the new settings.
    ApplySceneSettings(world, loaded.settings);
    builder.Activate();
    out = std::move(loaded);
    return true;
}

bool LoadSceneFile(World& world, const std::filesystem::path& sceneFile, const LoadOptions& options,
                   LoadedContent& out, std::string& error) {
    ContentFiles files;
    try {
        // On false, error is already filled in. Exceptions need the handler here because reading
        // happens before Guarded is in place.
        if (!ReadContentFiles(sceneFile, files, error)) return false;
    } catch (const std::exception& e) {  // out of memory for a huge file, above all
        error = sceneFile.string() + ": cannot be read (" + e.what() + ")";
        return false;
    }
    return LoadContent(world, files, options, out, error);
}

// The template part of LoadContent on its own, with the default object limit: no scene, maps,
// settings or checks.
bool LoadTemplates(World& world, const std::vector<ContentFile>& templates, std::string& error) {
    std::vector<const ContentFile*> all;
    for (const auto& f : templates) all.push_back(&f);
    ObjectBuilder builder(world, kDefaultMaxObjects);
    std::deque<json> docs;
    // Guarded wants a list to clean up; body makes no materials, so it stays empty.
    std::vector<Material> noMaterials;
    const bool ok = Guarded(
        builder, all, error,
        [&] {
            AddTemplates(builder, templates, docs);
            builder.BuildTemplates();
            builder.ResolveReferences();
        },
        world, noMaterials);
    if (!ok) return false;
    LogWarnings(world, builder, all);
    builder.Activate();
    return true;
}

}  // namespace ss::content
