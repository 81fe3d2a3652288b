// The asset loader: every kind from a path, a file address and a web address; errors; delivery through poll().
#include "engine/io/asset_loader.h"

#include <random>
#include <thread>

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio/audio_clip.h"
#include "loopback_http_server.h"
#include "test_files.h"

namespace {

using engine::AssetKind;
using engine::LoadRequest;
using test_files::HttpAnswer;
using test_files::LoopbackHttpServer;
using test_files::read_file;
using test_files::ScratchDir;
using test_files::test_data;
using test_files::write_file;

// Loads one small set of files through the asset loader from two places, a scratch folder on disk
// and a loopback web server, so the same content can be asked for by path, file address or web
// address. The fixture gives both places the files before a test body runs; a test then starts a
// load, calls poll() and looks at the request. The shared loader is deterministic, so a single
// poll() finishes what was started. Tests that need worker threads or a size limit build a loader
// of their own.
std::string junk_bytes() {
    // The fixed seed gives the same 4096 bytes in each run, so a decoder that refuses them once
    // refuses them again.
    std::mt19937 generator(1234);
    std::string bytes(4096, '\0');
    for (auto& b : bytes) b = static_cast<char>(generator() & 0xff);
    return bytes;
}

// Members are built in the order they are declared, and that order matters: files copies beat_map,
// and the server's answers are made from files. Destruction runs the other way, so the loader goes
// before the server and the folder it reads from.
class AssetLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& [name, content] : files) write_file(dir / name, content);
    }

    // Works only with a deterministic loader, since the single poll() has to complete the request.
    // A request that is not done is reported but still returned, so callers test ok() before they
    // read any data.
    std::shared_ptr<LoadRequest> load_now(const std::string& url, AssetKind kind) {
        auto request = loader.load(url, kind);
        loader.poll();
        EXPECT_TRUE(request->is_done()) << url;
        return request;
    }

    const std::string beat_map = "0.5\n1.25\n2";
    // The name with a space is there for the percent-escape test, and junk.mp3 pairs a known audio
    // extension with bytes drawn at random.
    const std::map<std::string, std::string> files = {
        {"beats.txt", beat_map},
        {"my song.txt", "spaced"},
        {"tone_1s.mp3", read_file(test_data("tone_1s.mp3"))},
        {"pixels.png", read_file(test_data("pixels_3x2.png"))},
        {"solid.jpg", read_file(test_data("solid_8x4.jpg"))},
        {"junk.mp3", junk_bytes()},
    };
    ScratchDir dir;
    // The lambda runs while the fixture is still being built and may read files only because files
    // is declared above. The 302 answer points at a bare path, which the client has to resolve
    // against the server it asked.
    LoopbackHttpServer server{[this] {
        std::map<std::string, HttpAnswer> answers;
        for (const auto& [name, content] : files) answers["/files/" + name] = {200, content, ""};
        answers["/moved/beats.txt"] = {302, "", "/files/beats.txt"};
        return answers;
    }()};
    engine::AssetLoader loader{engine::AssetLoader::Options{.deterministic = true}};
};

// Each source turns a file name into an address, and the same four kinds are loaded from it, so a
// kind that works from one source and not from another shows up under the source's name.
TEST_F(AssetLoaderTest, EveryKindLoadsFromAPathAFileAddressAndAWebAddress) {
    struct Source {
        const char* name;
        std::function<std::string(const std::string&)> address;
    };
    const Source sources[] = {
        {"plain path", [this](const std::string& file) { return (dir / file).string(); }},
        {"file address", [this](const std::string& file) { return "file://" + (dir / file).string(); }},
        {"web address", [this](const std::string& file) { return server.url("/files/" + file); }},
    };
    for (const auto& source : sources) {
        SCOPED_TRACE(source.name);

        auto text = load_now(source.address("beats.txt"), AssetKind::Text);
        ASSERT_TRUE(text->ok()) << text->error();
        EXPECT_EQ(text->text(), beat_map);
        EXPECT_EQ(text->byte_count(), beat_map.size());
        EXPECT_EQ(text->url(), source.address("beats.txt"));

        // Bytes hands the PNG over undecoded, so it must equal the file itself.
        auto bytes = load_now(source.address("pixels.png"), AssetKind::Bytes);
        ASSERT_TRUE(bytes->ok()) << bytes->error();
        EXPECT_EQ(std::string(bytes->bytes().begin(), bytes->bytes().end()), files.at("pixels.png"));

        auto picture = load_now(source.address("pixels.png"), AssetKind::Picture);
        ASSERT_TRUE(picture->ok()) << picture->error();
        EXPECT_EQ(picture->picture().width, 3);
        EXPECT_EQ(picture->picture().height, 2);
        // Top row red, green, blue; bottom row white, black, half-transparent orange.
        const std::vector<std::uint8_t> expected = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                                    255, 255, 255, 255, 0, 0, 0, 255, 255, 128, 0, 128};
        // Six pixels of four bytes make 24, rows from the top. The last pixel keeps 255, 128, 0
        // beside its alpha of 128, so colour is not multiplied by alpha.
        EXPECT_EQ(picture->picture().rgba, expected);

        auto audio = load_now(source.address("tone_1s.mp3"), AssetKind::AudioClip);
        ASSERT_TRUE(audio->ok()) << audio->error();
        ASSERT_NE(audio->audio_clip(), nullptr);
        // The clip's name is the last part of the address without its extension, the same for all
        // three sources.
        EXPECT_EQ(audio->audio_clip()->name(), "tone_1s");
        EXPECT_EQ(audio->audio_clip()->length_samples(), 44100);
        // Counts the encoded file, not the decoded samples.
        EXPECT_EQ(audio->byte_count(), files.at("tone_1s.mp3").size());
        auto stream = audio->audio_clip()->open_stream();
        ASSERT_NE(stream, nullptr);
        // Twice the count asked for, 8820 floats for 4410, which leaves room for two channels.
        std::vector<float> samples(2 * 4410);
        EXPECT_EQ(stream->read(samples.data(), 4410), 4410u);
    }
}

TEST_F(AssetLoaderTest, JpegDecodesToRgba) {
    auto request = load_now((dir / "solid.jpg").string(), AssetKind::Picture);
    ASSERT_TRUE(request->ok()) << request->error();
    const auto& picture = request->picture();
    ASSERT_EQ(picture.width, 8);
    ASSERT_EQ(picture.height, 4);
    // 128 bytes. ASSERT stops here on a wrong size, so the reads below stay inside the vector.
    ASSERT_EQ(picture.rgba.size(), 8u * 4u * 4u);
    // #2060c0, give or take the compression.
    EXPECT_NEAR(picture.rgba[0], 0x20, 6);
    // 0x60 is 96, so 90 to 102 passes.
    EXPECT_NEAR(picture.rgba[1], 0x60, 6);
    EXPECT_NEAR(picture.rgba[2], 0xc0, 6);
    // JPEG carries no alpha, so the decoder fills it in and the value is exact.
    EXPECT_EQ(picture.rgba[3], 255);
}

TEST_F(AssetLoaderTest, FailedLoadsEndWithAnErrorAndNoData) {
    const std::string missing = (dir / "nope.txt").string();
    struct Case {
        const char* name;
        std::string url;
        AssetKind kind;
        std::string error_part;
    };
    const Case cases[] = {
        {"missing file", missing, AssetKind::Text, "file not found: " + missing},
        {"missing file address", "file://" + missing, AssetKind::Bytes, "file not found: " + missing},
        {"missing audio file", (dir / "nope.mp3").string(), AssetKind::AudioClip,
         "file not found: " + (dir / "nope.mp3").string()},
        {"web page not found", server.url("/files/nope.txt"), AssetKind::Text,
         "HTTP 404 from " + server.url("/files/nope.txt")},
        {"web audio not found", server.url("/files/nope.mp3"), AssetKind::AudioClip, "HTTP 404"},
        {"nobody listening", "http://127.0.0.1:1/beats.txt", AssetKind::Text, "cannot load http://127.0.0.1:1/"},
        {"text is no picture", (dir / "beats.txt").string(), AssetKind::Picture, "not a picture"},
        {"web text is no picture", server.url("/files/beats.txt"), AssetKind::Picture, "not a picture"},
        {"junk file as mp3", (dir / "junk.mp3").string(), AssetKind::AudioClip, "junk.mp3"},
        {"junk download as mp3", server.url("/files/junk.mp3"), AssetKind::AudioClip, "MP3"},
        {"text as audio", (dir / "beats.txt").string(), AssetKind::AudioClip, "unsupported audio type"},
        {"unknown scheme", "ftp://example.com/beats.txt", AssetKind::Text, "unsupported address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = load_now(c.url, c.kind);
        EXPECT_FALSE(request->ok());
        EXPECT_NE(request->error().find(c.error_part), std::string::npos) << request->error();
        // Zero even where bytes did arrive, as when a downloaded text turns out to be no picture:
        // a failed request keeps neither the data nor its size.
        EXPECT_EQ(request->byte_count(), 0u);
        EXPECT_TRUE(request->text().empty());
        EXPECT_TRUE(request->bytes().empty());
        EXPECT_EQ(request->audio_clip(), nullptr);
        EXPECT_TRUE(request->picture().empty());
    }
}

TEST_F(AssetLoaderTest, WebLoadsStopAtTheSizeLimit) {
    engine::AssetLoader::Options options{.deterministic = true};
    options.max_web_bytes = 1000;  // tone_1s.mp3 is larger, the beat map smaller
    engine::AssetLoader small{options};
    // Tried as audio and as raw bytes, since the limit has to hold whatever the download is to
    // become.
    for (auto [path, kind] : {std::pair{"/files/tone_1s.mp3", AssetKind::AudioClip},
                              std::pair{"/files/tone_1s.mp3", AssetKind::Bytes}}) {
        SCOPED_TRACE(path);
        auto request = small.load(server.url(path), kind);
        small.poll();
        ASSERT_TRUE(request->is_done());
        EXPECT_FALSE(request->ok());
        EXPECT_EQ(request->error(),
                  "the download of " + server.url(path) + " is larger than the limit of 1000 bytes");
        EXPECT_TRUE(request->bytes().empty());
        EXPECT_EQ(request->audio_clip(), nullptr);
    }
    // Ten bytes against a limit of 1000: the loader still works after two refused downloads.
    auto fits = small.load_text(server.url("/files/beats.txt"));
    small.poll();
    EXPECT_TRUE(fits->ok()) << fits->error();
    EXPECT_EQ(fits->text(), beat_map);
}

TEST_F(AssetLoaderTest, APathWithANulNeverOpensTheFileBeforeIt) {
    // The length 5 is given because a string made from the bare literal would stop at the NUL and
    // add nothing. A C call that opens files would see the path end at beats.txt, which exists, so
    // opening it would show up as loaded text.
    const std::string path = (dir / "beats.txt").string() + std::string("\0.mp3", 5);
    auto request = load_now(path, AssetKind::Text);
    EXPECT_FALSE(request->ok());
    EXPECT_NE(request->error().find("unsupported address"), std::string::npos) << request->error();
    EXPECT_TRUE(request->text().empty());
}

TEST_F(AssetLoaderTest, WebRedirectsAreFollowed) {
    // The 302 has an empty body, so this text can only come from a second request to
    // /files/beats.txt.
    auto request = load_now(server.url("/moved/beats.txt"), AssetKind::Text);
    ASSERT_TRUE(request->ok()) << request->error();
    EXPECT_EQ(request->text(), beat_map);
}

TEST_F(AssetLoaderTest, FileAddressesDecodePercentEscapes) {
    // Taken literally, my%20song.txt matches no file in the folder.
    auto request = load_now("file://" + dir.path().string() + "/my%20song.txt", AssetKind::Text);
    ASSERT_TRUE(request->ok()) << request->error();
    EXPECT_EQ(request->text(), "spaced");
}

TEST_F(AssetLoaderTest, DeterministicLoaderFinishesEveryLoadAtTheFirstPoll) {
    auto web = loader.load_audio_clip(server.url("/files/tone_1s.mp3"));
    auto text = loader.load_text((dir / "beats.txt").string());
    auto missing = loader.load_bytes((dir / "nope.bin").string());
    EXPECT_FALSE(web->is_done());
    EXPECT_FALSE(text->is_done());
    // A load counts as pending until poll() delivers it, and the one that will fail counts like
    // the others.
    EXPECT_EQ(loader.pending_count(), 3u);

    loader.poll();
    EXPECT_TRUE(web->ok()) << web->error();
    EXPECT_TRUE(text->ok()) << text->error();
    EXPECT_TRUE(missing->is_done());
    EXPECT_FALSE(missing->ok());
    EXPECT_EQ(loader.pending_count(), 0u);
}

TEST_F(AssetLoaderTest, FinishedLoadsAreHandedOverOnlyByPollInStartOrder) {
    // Three workers let both loads run at once, so the local text may be ready before the web
    // audio; they must still be delivered in the order they were started.
    engine::AssetLoader background(engine::AssetLoader::Options{.worker_count = 3});
    auto first = background.load_audio_clip(server.url("/files/tone_1s.mp3"));
    auto second = background.load_text((dir / "beats.txt").string());
    std::vector<std::string> order;
    std::vector<std::thread::id> threads;
    // Writes to both vectors without a lock, which holds because the callbacks run inside poll()
    // on this thread; the recorded ids confirm it.
    auto record = [&](const LoadRequest& r) {
        order.push_back(r.url());
        threads.push_back(std::this_thread::get_id());
    };
    first->on_done(record);
    second->on_done(record);

    // The work is over after this, yet the requests do not show it until poll().
    background.wait_idle();
    EXPECT_FALSE(first->is_done());
    EXPECT_FALSE(second->is_done());
    EXPECT_TRUE(order.empty());

    background.poll();
    ASSERT_TRUE(first->ok()) << first->error();
    ASSERT_TRUE(second->ok()) << second->error();
    EXPECT_EQ(order, (std::vector<std::string>{first->url(), second->url()}));
    EXPECT_EQ(threads, (std::vector<std::thread::id>(2, std::this_thread::get_id())));

    second->on_done(record);  // already done: runs at once
    EXPECT_EQ(order.size(), 3u);
}

TEST_F(AssetLoaderTest, SongsFolderPathIsTheDefaultOrTheOneTheAppSet) {
    const std::string default_path = engine::streaming_assets_path();
    // The build tree links the assets one folder above the test binary.
    EXPECT_TRUE(std::filesystem::equivalent(default_path, std::string(TUMBLEROO_ASSETS_DIR) + "/songs"));

    engine::set_streaming_assets_path(dir.path().string());
    auto request = load_now(engine::streaming_assets_path() + "/" + "beats.txt", AssetKind::Text);
    // Put back before the checks, because the path is shared by the whole process and later code
    // would otherwise look in a scratch folder that is gone.
    engine::set_streaming_assets_path("");
    EXPECT_EQ(request->text(), beat_map);
    EXPECT_EQ(engine::streaming_assets_path(), default_path);
}

TEST_F(AssetLoaderTest, CurrentLoaderIsTheOneTheAppSet) {
    engine::set_asset_loader(&loader);
    EXPECT_EQ(&engine::asset_loader(), &loader);
    // The loader was set by address and belongs to the fixture, so it has to be unset before the
    // fixture is destroyed. With null set, asset_loader() still gives a loader, just another one.
    engine::set_asset_loader(nullptr);
    EXPECT_NE(&engine::asset_loader(), &loader);
}

}  // namespace
