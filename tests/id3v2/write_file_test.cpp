// write_tag on real files: where the new tag goes, what stays, and that no failure ever leaves a
// half-written file or a stray temporary file.

#include "id3_test_util.hpp"
#include "platform/platform.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace brumo::test::id3 {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// The names come back sorted because directory_iterator gives them in no fixed order. Subfolders
// are not entered, but whatever lies directly in the folder is listed, so comparing the result
// with a single name also proves that no temporary file stayed behind.
std::vector<std::string> folder_listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        names.push_back(utf8(e.path().filename()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Other tests lean on this tag's size and title. It must fit into the roomy old tags of the
// in-place test, be too long for the short ones of the test that expects a failure, and keep
// "Title" as the text that is read back.
id3v2::Tag sample_tag() {
    id3v2::Tag tag;
    tag.set_text("TIT2", "Title");
    tag.set_text("TPE1", "Artist");
    tag.set_text("TALB", "Album");
    tag.set_text("TYER", "2024");
    return tag;
}

// File comparisons built on this pin write_tag to the exact output of render_tag. They show where
// the tag lands, not whether its frames are encoded correctly.
Bytes rendered(const id3v2::Tag& tag) {
    auto b = id3v2::render_tag(tag);
    EXPECT_TRUE(b);
    return Bytes(*b);
}

// A failed ASSERT_ returns from the test at once and skips any reset written further down. The
// destructor still runs then, so a hook left on cannot make later tests in the same process fail.
struct HookReset {
    ~HookReset() {
        platform::testing::fail_writes_after(-1);
        platform::testing::refuse_new_files(false);
    }
};

TEST(Id3v2WriteFile, puts_a_tag_before_the_audio_of_a_file_without_one) {
    TempDir dir;
    Bytes audio = fake_audio(300000);
    write_file(dir / "a.mp3", audio);
    ASSERT_TRUE(id3v2::write_tag(dir / "a.mp3", sample_tag()));
    EXPECT_EQ(read_file(dir / "a.mp3"), concat({rendered(sample_tag()), audio}));
    EXPECT_EQ(folder_listing(dir.path()), std::vector<std::string>{"a.mp3"});

    // An empty tag is a bare header.
    write_file(dir / "b.mp3", audio);
    ASSERT_TRUE(id3v2::write_tag(dir / "b.mp3", id3v2::Tag{}));
    // The s suffix keeps the NUL bytes, which a plain C string would end at. The header is ten
    // bytes: "ID3", version 4, revision 0, flags 0 and a four-byte size of 0.
    EXPECT_EQ(read_file(dir / "b.mp3"), concat({bytes("ID3\x04\x00\x00\x00\x00\x00\x00"s), audio}));
}

// In each case the audio must follow the new tag directly. Old padding, a footer or the 700 zeros
// past the declared end would show up as extra bytes between the two.
TEST(Id3v2WriteFile, replaces_the_old_tag_with_its_padding_and_the_zeros_after_it) {
    Bytes audio = fake_audio(5000);
    struct Case {
        const char* name;
        Bytes old_tag;
    };
    const Case cases[] = {
        {"padded 2.3 tag", TagBuilder(3)
                               .frame("TIT2", text_body(0, bytes("a longer old title")))
                               .padding(2000)
                               .build()},
        {"zeros beyond the declared size",
         concat({TagBuilder(4).frame("TIT2", text_body(0, bytes("x"))).build(), Bytes(700, 0)})},
        {"2.4 tag with footer",
         TagBuilder(4).flags(0x10).frame("TIT2", text_body(0, bytes("x"))).footer().build()},
        {"same length as the new tag", rendered(sample_tag())},
        // The reader takes any revision byte; the region it checked is the one replaced.
        {"revision $FF", TagBuilder(4, 0xFF).frame("TIT2", text_body(3, bytes("x"))).build()},
    };
    for (const Case& c : cases) {
        TempDir dir;
        write_file(dir / "a.mp3", concat({c.old_tag, audio}));
        // 0640 differs from the 0644 that a new file commonly gets, so the check below notices
        // when the saved file has lost the mode of the old one.
        fs::permissions(dir / "a.mp3", fs::perms(0640));
        auto tag = id3v2::read_tag_from_path(dir / "a.mp3");
        ASSERT_TRUE(tag) << c.name;
        // The tag read from the file is edited and written back, not replaced by a fresh one, so
        // the expected bytes are rendered from this same object after the edits.
        tag->set_text("TIT2", "Title");
        tag->set_text("TPE1", "Artist");
        auto written = id3v2::write_tag(dir / "a.mp3", *tag);
        ASSERT_TRUE(written) << c.name << ": " << id3v2::error_text(written.error());
        EXPECT_EQ(read_file(dir / "a.mp3"), concat({rendered(*tag), audio})) << c.name;
#ifndef _WIN32
        struct stat st {};
        ASSERT_EQ(::stat((dir / "a.mp3").c_str(), &st), 0);
        // The mask drops the file type bits of st_mode and keeps the permission, set-id and sticky
        // bits.
        EXPECT_EQ(st.st_mode & 07777, 0640u) << c.name;
#endif
        EXPECT_EQ(folder_listing(dir.path()), std::vector<std::string>{"a.mp3"}) << c.name;
    }
}

// Just the first tag is replaced. The second one must come through unchanged as the first bytes of
// the audio, even though it is a well-formed tag itself.
TEST(Id3v2WriteFile, a_second_tag_after_the_first_is_audio_to_the_writer) {
    TempDir dir;
    Bytes second = TagBuilder(3).frame("TIT2", text_body(0, bytes("second"))).build();
    Bytes audio = concat({second, fake_audio(1000)});
    write_file(dir / "a.mp3",
               concat({TagBuilder(3).frame("TIT2", text_body(0, bytes("first"))).build(), audio}));
    ASSERT_TRUE(id3v2::write_tag(dir / "a.mp3", sample_tag()));
    EXPECT_EQ(read_file(dir / "a.mp3"), concat({rendered(sample_tag()), audio}));
}

// An existing "id3 " chunk keeps its lower-case id, while a chunk added to a WAVE file is named
// "ID3 ". The AIFF cases are also saved as a.wav, so the container has to be recognised by its
// content and not by the file name.
TEST(Id3v2WriteFile, writes_the_id3_chunk_of_riff_wave_and_aiff_files) {
    // An odd-sized tag needs a pad byte; the container's size field follows the change.
    id3v2::Tag odd;
    odd.set_text("TIT2", "odd!");
    // The odd length is what brings the pad byte into play: 10 bytes of tag header, 10 of frame
    // header, 1 for the encoding and 4 for "odd!" make 25. Another text of even length would leave
    // the padding untested.
    ASSERT_EQ(rendered(odd).size() % 2, 1u);
    struct Case {
        const char* name;
        Bytes before;
        Bytes after;
    };
    const Case cases[] = {
        {"WAVE with chunk",
         riff_wave(TagBuilder(3).frame("TIT2", text_body(0, bytes("old"))).padding(50).build(),
                   "id3 "),
         riff_wave(rendered(odd), "id3 ")},
        {"WAVE without chunk", riff_wave(std::nullopt), riff_wave(rendered(odd), "ID3 ")},
        {"AIFF with chunk", aiff(TagBuilder(4).frame("TIT2", text_body(0, bytes("o"))).build()),
         aiff(rendered(odd))},
        {"AIFF without chunk", aiff(std::nullopt), aiff(rendered(odd))},
    };
    for (const Case& c : cases) {
        TempDir dir;
        write_file(dir / "a.wav", c.before);
        auto written = id3v2::write_tag(dir / "a.wav", odd);
        ASSERT_TRUE(written) << c.name << ": " << id3v2::error_text(written.error());
        EXPECT_EQ(read_file(dir / "a.wav"), c.after) << c.name;
        auto back = id3v2::read_tag_from_path(dir / "a.wav");
        ASSERT_TRUE(back) << c.name;
        EXPECT_EQ(back->first_text("TIT2"), "odd!");
    }
}

// RIFF chunks start on even offsets, so data of odd size is followed by one pad byte that the
// chunk's size field does not count. That byte belongs to the old chunk and must go with it, also
// when it is not zero.
TEST(Id3v2WriteFile, the_pad_byte_of_an_odd_id3_chunk_is_replaced_whatever_it_holds) {
    const Bytes old_tag = TagBuilder(3).frame("TIT2", text_body(0, bytes("odd!"))).build();
    ASSERT_EQ(old_tag.size() % 2, 1u);
    // The RIFF size counts "WAVE" and the chunks with their pad bytes, but not the 8 bytes of
    // "RIFF" and the size field itself.
    const auto wave = [](const Bytes& chunks) {
        const Bytes body = concat({bytes("WAVE"), chunks});
        return concat({bytes("RIFF"), le32(static_cast<std::uint32_t>(body.size())), body});
    };
    // No pad byte is added here. The callers add it themselves, which lets them choose its value
    // or leave it out.
    const auto id3_chunk = [](const Bytes& tag) {
        return concat({bytes("id3 "), le32(static_cast<std::uint32_t>(tag.size())), tag});
    };
    const Bytes list = concat({bytes("LIST"), le32(4), bytes("INFO")});
    const id3v2::Tag tag = sample_tag();
    Bytes new_chunk = id3_chunk(rendered(tag));
    // The chunk header has 8 bytes, so the whole chunk is odd exactly when the tag is. The pad
    // byte is added after the size field was filled in and so stays out of it.
    if (new_chunk.size() % 2 != 0) {
        new_chunk.push_back(0);
    }
    // The pad byte, and the chunk after it (none: the end of the file).
    const std::pair<std::uint8_t, Bytes> padded[] = {
        {0x00, {}}, {'x', {}}, {0xFF, {}}, {0x00, list}, {0xFF, list}};
    for (const auto& [pad, after] : padded) {
        TempDir dir;
        write_file(dir / "a.wav", wave(concat({id3_chunk(old_tag), {pad}, after})));
        auto written = id3v2::write_tag(dir / "a.wav", tag);
        // int(pad) prints the value as a number; a std::uint8_t would be streamed as a character.
        ASSERT_TRUE(written) << int(pad) << ": " << id3v2::error_text(written.error());
        EXPECT_EQ(read_file(dir / "a.wav"), wave(concat({new_chunk, after}))) << int(pad);
    }
    // No pad byte at all: the next chunk starts in its place, and would lose its first byte.
    TempDir dir;
    // With a 25-byte tag the chunk's data starts at offset 20 and ends at 45, where the "L" of
    // "LIST" now stands instead of a pad byte. Skipping one byte there would turn the next chunk
    // into "IST", so the writer has to refuse.
    const Bytes unpadded = wave(concat({id3_chunk(old_tag), list}));
    write_file(dir / "a.wav", unpadded);
    auto refused = id3v2::write_tag(dir / "a.wav", tag);
    ASSERT_FALSE(refused);
    EXPECT_EQ(id3v2::error_text(refused.error()),
              "Parsing: ID3 chunk of odd size has no pad byte before the next chunk");
    EXPECT_EQ(read_file(dir / "a.wav"), unpadded);
}

// "WAVE", the 8-byte chunk header and "abc" make 15 bytes, so the file ends on an odd offset. The
// writer must first add the missing pad byte, which puts "ID3 " at offset 24 (8 + 16). The new
// RIFF size counts this pad byte and the one after an odd tag, while the size of the data chunk
// stays 3.
TEST(Id3v2WriteFile, appends_a_new_id3_chunk_after_the_last_chunk_on_an_even_offset) {
    // The last chunk has odd data and no pad byte before the end of the file.
    Bytes chunks = concat({bytes("WAVE"), bytes("data"), le32(3), bytes("abc")});
    Bytes before = concat({bytes("RIFF"), le32(static_cast<std::uint32_t>(chunks.size())), chunks});
    id3v2::Tag tag = sample_tag();
    Bytes t = rendered(tag);
    Bytes new_chunks =
        concat({chunks, {0}, bytes("ID3 "), le32(static_cast<std::uint32_t>(t.size())), t});
    if (t.size() % 2 != 0) {
        new_chunks.push_back(0);
    }
    TempDir dir;
    write_file(dir / "a.wav", before);
    ASSERT_TRUE(id3v2::write_tag(dir / "a.wav", tag));
    EXPECT_EQ(
        read_file(dir / "a.wav"),
        concat({bytes("RIFF"), le32(static_cast<std::uint32_t>(new_chunks.size())), new_chunks}));
}

// A missing file must not be created by the attempt, hence the check for an empty folder.
TEST(Id3v2WriteFile, fails_with_the_system_text_for_a_missing_or_read_only_file) {
    TempDir dir;
    auto missing = id3v2::write_tag(dir / "missing.mp3", sample_tag());
    ASSERT_FALSE(missing);
    EXPECT_EQ(id3v2::error_text(missing.error()),
              "IO: " + os_error_text(ENOENT, win::file_not_found));
    EXPECT_TRUE(folder_listing(dir.path()).empty());

    Bytes original =
        concat({TagBuilder(3).frame("TIT2", text_body(0, bytes("x"))).build(), fake_audio(1000)});
    write_file(dir / "ro.mp3", original);
    // The folder itself still takes new files, and on POSIX systems renaming over a file does not
    // need write permission on that file. The writer therefore has to respect the read-only mode
    // on its own, or the save would go through.
    fs::permissions(dir / "ro.mp3", fs::perms(0444)); // on Windows the read-only attribute
    auto read_only = id3v2::write_tag(dir / "ro.mp3", sample_tag());
    ASSERT_FALSE(read_only);
    EXPECT_EQ(id3v2::error_text(read_only.error()),
              "IO: " + os_error_text(EACCES, win::access_denied));
    EXPECT_EQ(read_file(dir / "ro.mp3"), original);
    EXPECT_EQ(folder_listing(dir.path()), std::vector<std::string>{"ro.mp3"});
}

TEST(Id3v2WriteFile, a_render_failure_touches_nothing) {
    TempDir dir;
    Bytes original = fake_audio(100);
    write_file(dir / "a.mp3", original);
    id3v2::Tag tag;
    // The three-letter id is accepted here and reported when write_tag renders the tag. The file
    // has to be unchanged at that point.
    tag.set_text("TT2", "x");
    auto r = id3v2::write_tag(dir / "a.mp3", tag);
    ASSERT_FALSE(r);
    EXPECT_EQ(id3v2::error_text(r.error()), "InvalidInput: Frame ID must be 4 bytes long");
    EXPECT_EQ(read_file(dir / "a.mp3"), original);
}

// Reading is lenient and writing is strict. A tag can be read while part of its region was not
// understood, such as the "SECRET" bytes behind the invalid id "priv". Writing that tag back over
// the whole region would lose those bytes, so write_tag must return an error instead.
TEST(Id3v2WriteFile, refuses_a_region_it_does_not_understand_and_leaves_the_file_byte_for_byte) {
    Bytes title = text_body(0, bytes("Title"));
    Bytes audio = fake_audio(3000);
    struct Case {
        const char* name;
        Bytes file;
        std::string expected;
    };
    // 0x0FFFFFFF is the largest size that four synchsafe bytes of 7 bits can hold, about 268
    // million, far more than the file has. In the second case the declared size ends inside the
    // 3000 bytes of audio, so the region exists but holds audio after its padding.
    const Case cases[] = {
        {"size far past the end",
         concat({TagBuilder(3).frame("TIT2", title).padding(20).declared_size(0x0FFFFFFF).build(),
                 audio}),
         "Parsing: tag size runs past the end of the file"},
        {"size 2000 bytes too large",
         concat(
             {TagBuilder(3).frame("TIT2", title).padding(20).declared_size(15 + 20 + 2000).build(),
              audio}),
         "Parsing: tag holds bytes that are neither frames nor padding"},
        {"frame with an invalid id",
         concat({TagBuilder(3).frame("TIT2", title).frame("priv", bytes("SECRET")).build(), audio}),
         "Parsing: tag holds bytes that are neither frames nor padding"},
        {"chunk with junk after its tag",
         riff_wave(concat({TagBuilder(3).frame("TIT2", title).build(), bytes("junk")})),
         "Parsing: tag holds bytes that are neither frames nor padding"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        write_file(dir / "a.mp3", c.file);
        auto tag = id3v2::read_tag_from_path(dir / "a.mp3");
        ASSERT_TRUE(tag) << c.name; // the scan still reads it
        EXPECT_EQ(tag->first_text("TIT2"), "Title") << c.name;
        // The edit makes the new tag differ from the old one, so a write that went through by
        // mistake could not pass the comparison of the file's bytes.
        tag->set_text("TIT2", "New");
        auto r = id3v2::write_tag(dir / "a.mp3", *tag);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(id3v2::error_text(r.error()), c.expected) << c.name;
        EXPECT_EQ(read_file(dir / "a.mp3"), c.file) << c.name;
        EXPECT_EQ(folder_listing(dir.path()), std::vector<std::string>{"a.mp3"}) << c.name;
    }
}

// A folder that lets nobody create a file beside the one being saved (the hook stands in for
// one; the real case runs as an unprivileged user in the command tests).
TEST(Id3v2WriteFile, in_a_folder_that_refuses_new_files_a_tag_that_fits_is_rewritten_in_place) {
    HookReset reset;
    Bytes audio = fake_audio(5000);
    id3v2::Tag tag = sample_tag();
    Bytes tag_bytes = rendered(tag);
    // The new tag padded with zeros to the room, the padding counted in its size.
    auto padded_to = [&](std::size_t room) {
        Bytes out = tag_bytes;
        out.resize(room, 0);
        Bytes size = synchsafe(static_cast<std::uint32_t>(room - 10));
        std::copy(size.begin(), size.end(), out.begin() + 6);
        return out;
    };
    struct Case {
        const char* name;
        Bytes old_tag;
    };
    // In each case the old tag, with any zeros after it, is at least as long as the new one. The
    // third leaves no spare byte and marks the limit of what still fits.
    const Case cases[] = {
        {"padding to spare",
         TagBuilder(3).frame("TIT2", text_body(0, bytes("old"))).padding(500).build()},
        {"zeros after the declared end",
         concat({TagBuilder(4).frame("TIT2", text_body(0, bytes("old"))).build(), Bytes(300, 0)})},
        {"exactly the same length", tag_bytes},
        {"revision $FF",
         TagBuilder(4, 0xFF).frame("TIT2", text_body(3, bytes("old"))).padding(300).build()},
    };
    for (const Case& c : cases) {
        TempDir dir;
        write_file(dir / "a.mp3", concat({c.old_tag, audio}));
        platform::testing::refuse_new_files(true);
        auto r = id3v2::write_tag(dir / "a.mp3", tag);
        // The hook is switched off right after the call, before any ASSERT_ and before the next
        // round sets up its file.
        platform::testing::refuse_new_files(false);
        ASSERT_TRUE(r) << c.name << ": " << id3v2::error_text(r.error());
        // The room includes the 300 zeros after the declared end in the second case. The new size
        // field then covers them as padding, and the audio stays at its old offset.
        const std::size_t room = c.old_tag.size();
        EXPECT_EQ(read_file(dir / "a.mp3"), concat({padded_to(room), audio})) << c.name;
        auto back = id3v2::read_tag_from_path(dir / "a.mp3", {.whole_region = true});
        ASSERT_TRUE(back) << c.name;
        EXPECT_EQ(back->first_text("TIT2"), "Title") << c.name;
        EXPECT_EQ(folder_listing(dir.path()), std::vector<std::string>{"a.mp3"}) << c.name;
    }

    // In a container the chunk's data is the room; its header, pad byte and the container's
    // size stay.
    TempDir dir;
    // The odd length puts a pad byte after the chunk. Since the chunk keeps its length, neither
    // that byte nor the size fields may change.
    Bytes old_chunk = TagBuilder(3).frame("TIT2", text_body(0, bytes("o"))).padding(201).build();
    ASSERT_EQ(old_chunk.size() % 2, 1u);
    write_file(dir / "a.wav", riff_wave(old_chunk));
    platform::testing::refuse_new_files(true);
    auto r = id3v2::write_tag(dir / "a.wav", tag);
    platform::testing::refuse_new_files(false);
    ASSERT_TRUE(r) << id3v2::error_text(r.error());
    EXPECT_EQ(read_file(dir / "a.wav"), riff_wave(padded_to(old_chunk.size())));
}

TEST(Id3v2WriteFile, in_a_folder_that_refuses_new_files_a_tag_that_does_not_fit_fails_unwritten) {
    HookReset reset;
    Bytes audio = fake_audio(5000);
    // The files cover no tag, a tag with too little padding, a container without a chunk and a
    // container whose chunk is too small. Making any of them fit would mean moving or adding
    // bytes, which needs a new file here.
    const Bytes files[] = {
        audio, // no tag: no room at all
        concat(
            {TagBuilder(3).frame("TIT2", text_body(0, bytes("old"))).padding(10).build(), audio}),
        riff_wave(std::nullopt),
        riff_wave(TagBuilder(3).frame("TIT2", text_body(0, bytes("o"))).build()),
    };
    for (const Bytes& file : files) {
        TempDir dir;
        write_file(dir / "a.mp3", file);
        platform::testing::refuse_new_files(true);
        auto r = id3v2::write_tag(dir / "a.mp3", sample_tag());
        platform::testing::refuse_new_files(false);
        ASSERT_FALSE(r);
        // The caller gets the error of the refused file creation, not a message about the missing
        // room.
        EXPECT_EQ(id3v2::error_text(r.error()), "IO: " + os_error_text(EACCES, win::access_denied));
        EXPECT_EQ(read_file(dir / "a.mp3"), file);
        EXPECT_EQ(folder_listing(dir.path()), std::vector<std::string>{"a.mp3"});
    }
}

TEST(Id3v2WriteFile, a_failure_while_writing_in_place_touches_nothing_after_the_room) {
    HookReset reset;
    Bytes old_tag = TagBuilder(3).frame("TIT2", text_body(0, bytes("old"))).padding(400).build();
    Bytes audio = fake_audio(5000);
    TempDir dir;
    write_file(dir / "a.mp3", concat({old_tag, audio}));
    platform::testing::refuse_new_files(true);
    // The limit of 20 bytes falls inside the new tag, so the write breaks off after part of the
    // room has been overwritten.
    platform::testing::fail_writes_after(20);
    auto r = id3v2::write_tag(dir / "a.mp3", sample_tag());
    ASSERT_FALSE(r);
    EXPECT_EQ(id3v2::error_text(r.error()), "IO: " + os_error_text(ENOSPC, win::disk_full));
    // The tag may be broken now; the file's length and its audio are not.
    Bytes now = read_file(dir / "a.mp3");
    // This has to be an ASSERT_: std::equal below reads audio.size() bytes from the end of the old
    // tag on and would run past the buffer if the file had become shorter.
    ASSERT_EQ(now.size(), old_tag.size() + audio.size());
    EXPECT_TRUE(std::equal(audio.begin(), audio.end(), now.begin() + old_tag.size()));
}

// New files are allowed here, so the new content goes into a separate file and the original must
// survive a failure at any of these points. The half-written copy must also be gone afterwards.
TEST(Id3v2WriteFile, a_write_failure_during_the_copy_leaves_the_original_byte_for_byte) {
    HookReset reset;
    Bytes original =
        concat({TagBuilder(3).frame("TIT2", text_body(0, bytes("old"))).padding(10).build(),
                fake_audio(2 << 20)});
    const std::size_t tag_size = rendered(sample_tag()).size();
    // Before the tag, inside it, right after it, and deep inside the audio copy.
    for (std::int64_t after :
         {std::int64_t{0}, std::int64_t{5}, std::int64_t(tag_size), std::int64_t(tag_size + 300000),
          std::int64_t(tag_size + (2 << 20) - 1)}) {
        TempDir dir;
        write_file(dir / "a.mp3", original);
        platform::testing::fail_writes_after(after);
        auto r = id3v2::write_tag(dir / "a.mp3", sample_tag());
        platform::testing::fail_writes_after(-1);
        ASSERT_FALSE(r) << after;
        EXPECT_EQ(id3v2::error_text(r.error()), "IO: " + os_error_text(ENOSPC, win::disk_full))
            << after;
        EXPECT_EQ(read_file(dir / "a.mp3"), original) << after;
        EXPECT_EQ(folder_listing(dir.path()), std::vector<std::string>{"a.mp3"}) << after;
    }
}

#ifndef _WIN32 // a tmpfs mount and symbolic links as a plain user makes them
TEST(Id3v2WriteFile, a_full_file_system_leaves_the_original_byte_for_byte) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting a tmpfs needs root";
    }
    TempDir dir;
    fs::path mnt = dir / "small";
    fs::create_directory(mnt);
    // Root alone may not be enough, for example in a container without the right to mount, so a
    // failed mount skips the test instead of failing it.
    if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=512k") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    // Declared after dir and therefore destroyed before it, also when an ASSERT_ leaves the test
    // early. The file system must be unmounted before TempDir goes, because a folder that is still
    // a mount point cannot be removed.
    struct Unmount {
        fs::path p;
        ~Unmount() { ::umount(p.c_str()); }
    } unmount{mnt};

    // The original takes 300 KiB of the 512 KiB, so a second copy of about the same size cannot
    // fit beside it. The 100 KiB file further down leaves enough space for both copies.
    Bytes original = concat(
        {TagBuilder(3).frame("TIT2", text_body(0, bytes("old"))).build(), fake_audio(300 * 1024)});
    write_file(mnt / "a.mp3", original);
    auto r = id3v2::write_tag(mnt / "a.mp3", sample_tag());
    ASSERT_FALSE(r);
    // The text is spelled out because this is a real error from Linux, where 28 is ENOSPC, and not
    // one made by the hook.
    EXPECT_EQ(id3v2::error_text(r.error()), "IO: No space left on device (os error 28)");
    EXPECT_EQ(read_file(mnt / "a.mp3"), original);
    EXPECT_EQ(folder_listing(mnt), std::vector<std::string>{"a.mp3"});

    // A file that fits twice is written.
    fs::remove(mnt / "a.mp3");
    Bytes small = fake_audio(100 * 1024);
    write_file(mnt / "b.mp3", small);
    ASSERT_TRUE(id3v2::write_tag(mnt / "b.mp3", sample_tag()));
    EXPECT_EQ(read_file(mnt / "b.mp3"), concat({rendered(sample_tag()), small}));
    EXPECT_EQ(folder_listing(mnt), std::vector<std::string>{"b.mp3"});
}

// Renaming a new file over the link's own path would replace the link with a regular file and
// leave real.mp3 with its old content. The two checks at the end rule out both.
TEST(Id3v2WriteFile, writes_through_a_symbolic_link_to_the_file_it_names) {
    TempDir dir;
    Bytes audio = fake_audio(1000);
    write_file(dir / "real.mp3", audio);
    fs::create_symlink(dir / "real.mp3", dir / "link.mp3");
    ASSERT_TRUE(id3v2::write_tag(dir / "link.mp3", sample_tag()));
    EXPECT_TRUE(fs::is_symlink(dir / "link.mp3"));
    EXPECT_EQ(read_file(dir / "real.mp3"), concat({rendered(sample_tag()), audio}));
}
#endif

} // namespace
} // namespace brumo::test::id3
