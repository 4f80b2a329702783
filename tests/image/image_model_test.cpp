/*
 * Unit tests for the in-memory image model. CImageFormat is a record of one image's size, depth
 * and hot spot, with one allocated block that its header, colour-bit and optional mask pointers
 * point into. CMultiImage is a list of such records, with a path, a kind and an optional
 * CImageSource. CImageRef either owns or borrows a CMultiImage. MakeFormat builds a filled record
 * through CreateImageFormat. Copies get their own blocks, so the checks compare fields, block
 * bytes and pointer distances from m_header rather than raw addresses.
 */
#include "image/ImageFormat.h"
#include "image/MultiImage.h"

#include "image/DibLayout.h"
#include "image/RasterEngine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using FormatPtr = std::unique_ptr<CImageFormat>;

// Distance in bytes of p from the start of f's header. Each copy's pointers point into its own
// block, so source and copy are compared by these distances.
ptrdiff_t Offset(const CImageFormat& f, const BYTE* p) { return p - reinterpret_cast<const BYTE*>(f.m_header); }

// A format whose every colour and mask byte is `fill`, with its counts and hot spot set.
FormatPtr MakeFormat(int width, int height, int bits, bool withMask, BYTE fill = 0x5A) {
    FormatPtr f(CreateImageFormat(width, height, bits, withMask));
    // The block runs from m_header for m_blockSize bytes. Filling from m_colorBits to its end
    // covers the colour rows and, when present, the mask, and leaves the header and colour table
    // as CreateImageFormat set them.
    const BYTE* end = reinterpret_cast<const BYTE*>(f->m_header) + f->m_blockSize;
    std::memset(f->m_colorBits, fill, static_cast<size_t>(end - f->m_colorBits));
    // The colour count follows the palette size for the depth. The hot spot of 3,4 is non-zero, so
    // a copy can be seen to carry it.
    f->m_colorCount = static_cast<int16_t>(GetPaletteColorsForBits(bits));
    f->m_hotSpotX = 3;
    f->m_hotSpotY = 4;
    return f;
}

// Compares only scalar fields, not block contents or pointers, so it also serves records that have
// no block.
void ExpectSameFields(const CImageFormat& a, const CImageFormat& b) {
    EXPECT_EQ(a.m_width, b.m_width);
    EXPECT_EQ(a.m_height, b.m_height);
    EXPECT_EQ(a.m_colorCount, b.m_colorCount);
    EXPECT_EQ(a.m_bitCount, b.m_bitCount);
    EXPECT_EQ(a.m_hotSpotX, b.m_hotSpotX);
    EXPECT_EQ(a.m_hotSpotY, b.m_hotSpotY);
    EXPECT_EQ(a.m_blockSize, b.m_blockSize);
}

// ---- CImageFormat ------------------------------------------------------------------------------

TEST(ImageFormat, NewRecordHasBitCountOneAndNoBlock) {
    // A default record has a bit count of 1 but no block or pointers. Construction from a null
    // pointer gives the same state.
    const CImageFormat f;
    EXPECT_EQ(1, f.m_bitCount);
    EXPECT_EQ(0, f.m_width);
    EXPECT_EQ(0, f.m_height);
    EXPECT_EQ(0, f.m_colorCount);
    EXPECT_EQ(0u, f.m_blockSize);
    EXPECT_EQ(nullptr, f.m_block);
    EXPECT_EQ(nullptr, f.m_header);
    EXPECT_EQ(nullptr, f.m_colorBits);
    EXPECT_EQ(nullptr, f.m_mask);
    const CImageFormat fromNull(static_cast<const CImageFormat*>(nullptr));
    EXPECT_EQ(1, fromNull.m_bitCount);
    EXPECT_EQ(nullptr, fromNull.m_header);
}

TEST(ImageFormat, CopyOwnsItsBlockWithPointersAtTheSameDistances) {
    // Each pass covers one mask layout. The copy must hold its own block with identical bytes, and
    // its colour and mask pointers must sit at the same offsets from its header as the source's.
    for (bool withMask : {false, true}) {
        SCOPED_TRACE(withMask ? "with mask" : "without mask");
        FormatPtr source = MakeFormat(5, 3, 8, withMask);
        const CImageFormat copy(*source);
        ExpectSameFields(copy, *source);
        ASSERT_NE(nullptr, copy.m_header);
        EXPECT_NE(source->m_block, copy.m_block);
        EXPECT_EQ(0, std::memcmp(source->m_header, copy.m_header, source->m_blockSize));
        EXPECT_EQ(Offset(*source, source->m_colorBits), Offset(copy, copy.m_colorBits));
        if (withMask) {
            EXPECT_EQ(Offset(*source, source->m_mask), Offset(copy, copy.m_mask));
        } else {
            EXPECT_EQ(nullptr, copy.m_mask);
        }
        // The copy is independent of its source.
        copy.m_colorBits[0] = 0x11;
        EXPECT_EQ(0x5A, source->m_colorBits[0]);
    }
}

// A bitmap whose biHeight happens to be even still copies without a mask: the pointer decides, not the header.
TEST(ImageFormat, SourceWithoutMaskGivesCopyWithoutMask) {
    FormatPtr source = MakeFormat(4, 4, 32, false);
    CImageFormat copy;
    // Assignment into a default record is exercised here, not copy construction. A source without
    // a mask pointer yields a copy without one.
    copy = *source;
    EXPECT_NE(nullptr, copy.m_colorBits);
    EXPECT_EQ(nullptr, copy.m_mask);
}

TEST(ImageFormat, CopyOfRecordWithoutBlockKeepsItsFields) {
    FormatPtr source = MakeFormat(7, 2, 4, true);
    // Free drops the block and every pointer into it but keeps the size fields and m_blockSize.
    // This gives a record with dimensions and no data.
    source->Free();
    EXPECT_EQ(nullptr, source->m_header);
    EXPECT_EQ(nullptr, source->m_colorBits);
    EXPECT_EQ(nullptr, source->m_mask);
    EXPECT_EQ(7, source->m_width) << "Free keeps the fields";
    EXPECT_NE(0u, source->m_blockSize) << "Free keeps the block size";

    // Construction from a pointer copies the fields. With no source block there is nothing to
    // duplicate, so the copy stays blockless despite a non-zero m_blockSize.
    CImageFormat copy(source.get());
    ExpectSameFields(copy, *source);
    EXPECT_EQ(nullptr, copy.m_block);
    EXPECT_EQ(nullptr, copy.m_header);

    // Copying over a record with a block frees that block and leaves none.
    FormatPtr target = MakeFormat(2, 2, 24, false);
    *target = *source;
    ExpectSameFields(*target, *source);
    EXPECT_EQ(nullptr, target->m_header);
}

TEST(ImageFormat, SelfAssignmentChangesNothing) {
    FormatPtr f = MakeFormat(3, 3, 32, true);
    const HGLOBAL block = f->m_block;
    const BYTE* colorBits = f->m_colorBits;
    // Assignment and CopyFrom applied to the record itself must not free and reallocate its block.
    // The same handle, the same colour pointer and the original fill byte are expected afterwards.
    CImageFormat& same = *f;
    *f = same;
    f->CopyFrom(f.get());
    EXPECT_EQ(block, f->m_block);
    EXPECT_EQ(colorBits, f->m_colorBits);
    EXPECT_EQ(0x5A, f->m_colorBits[0]);
}

// ---- CMultiImage -------------------------------------------------------------------------------

// An image of three formats: 16 x 16 x 4, 32 x 32 x 8, 32 x 32 x 32.
std::unique_ptr<CMultiImage> MakeImage() {
    std::unique_ptr<CMultiImage> image(new CMultiImage);
    // AddFormat writes the new position through its out-parameter, so after three additions the
    // index is 2.
    int index = -1;
    // Each pair is the edge length and the bit depth of one square format with a mask.
    for (const auto& size : {std::make_pair(16, 4), std::make_pair(32, 8), std::make_pair(32, 32)}) {
        FormatPtr f = MakeFormat(size.first, size.first, size.second, true);
        EXPECT_EQ(0, image->AddFormat(f.get(), &index));
    }
    EXPECT_EQ(2, index);
    return image;
}

TEST(MultiImage, NewImageIsAnEmptyBitmap) {
    const CMultiImage image;
    // A new image always has a format list, even when built from a null source. Clear, in
    // contrast, leaves none.
    ASSERT_NE(nullptr, image.m_formats);
    EXPECT_EQ(0, image.FormatCount());
    EXPECT_EQ(IMAGE_KIND_BITMAP, image.m_kind);
    EXPECT_TRUE(image.m_path.empty());
    EXPECT_EQ(nullptr, image.m_source);
    const CMultiImage fromNull(static_cast<const CMultiImage*>(nullptr));
    EXPECT_NE(nullptr, fromNull.m_formats);
    EXPECT_EQ(IMAGE_KIND_BITMAP, fromNull.m_kind);
}

TEST(MultiImage, AddFormatCopiesAndRefusesASecondOfTheSameSizeAndDepth) {
    std::unique_ptr<CMultiImage> image = MakeImage();
    const CImageFormat* second = image->GetFormat(1);

    // Differs only in colour count and hot spot: still the same size and depth.
    FormatPtr twin = MakeFormat(32, 32, 8, false);
    // Only width, height and depth count as identity. This twin differs in colour count, hot spot
    // and mask, yet it is refused.
    twin->m_colorCount = 16;
    twin->m_hotSpotX = 9;
    int index = -7;
    // A return of 100 marks a duplicate. The index then names the existing match (1), and neither
    // the list nor the stored record changes.
    EXPECT_EQ(100, image->AddFormat(twin.get(), &index));
    EXPECT_EQ(1, index);
    EXPECT_EQ(3, image->FormatCount());
    EXPECT_EQ(second, image->GetFormat(1));

    // The list holds a copy, not the caller's record.
    FormatPtr other = MakeFormat(48, 48, 32, false);
    // A new size appends at index 3. The stored record is a separate copy with a block of its own.
    EXPECT_EQ(0, image->AddFormat(other.get(), &index));
    EXPECT_EQ(3, index);
    EXPECT_NE(other.get(), image->GetFormat(3));
    EXPECT_NE(other->m_block, image->GetFormat(3)->m_block);

    index = -7;
    // A null format returns 2 and leaves the index unwritten. FindFormat gives -1 both for null
    // and for a size and depth that the list lacks.
    EXPECT_EQ(2, image->AddFormat(nullptr, &index));
    EXPECT_EQ(-7, index) << "a refused argument leaves the index alone";
    EXPECT_EQ(-1, image->FindFormat(nullptr));
    EXPECT_EQ(-1, image->FindFormat(MakeFormat(32, 32, 24, false).get()));
}

TEST(MultiImage, RemoveFormatsTakesEitherOrderAndIgnoresBadIndexes) {
    // Each case removes the inclusive range between i and j from five formats. (3,1) and (1,3)
    // both drop indexes 1..3 and leave 2. (2,2) drops one and (0,4) drops all. (0,5), (-1,2) and
    // (4,-1) reach outside 0..4 and remove nothing.
    const struct {
        int i, j;
        int left; // formats left of five
    } cases[] = {{3, 1, 2}, {1, 3, 2}, {2, 2, 4}, {0, 4, 0}, {0, 5, 5}, {-1, 2, 5}, {4, -1, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.i) + "," + std::to_string(c.j));
        CMultiImage image;
        for (int k = 0; k < 5; ++k)
            image.AddFormat(MakeFormat(k + 1, k + 1, 1, false).get(), nullptr);
        image.RemoveFormats(c.i, c.j);
        EXPECT_EQ(c.left, image.FormatCount());
    }
    // (3, 1) keeps the first and the last format in order.
    CMultiImage image;
    // The widths 1 to 5 identify the formats. After indexes 1..3 go, the survivors are widths 1
    // and 5 in their original order.
    for (int k = 0; k < 5; ++k)
        image.AddFormat(MakeFormat(k + 1, k + 1, 1, false).get(), nullptr);
    image.RemoveFormats(3, 1);
    EXPECT_EQ(1, image.GetFormat(0)->m_width);
    EXPECT_EQ(5, image.GetFormat(1)->m_width);
    CMultiImage empty;
    // On an empty list, (0,0) is out of range and nothing changes.
    empty.RemoveFormats(0, 0);
    EXPECT_EQ(0, empty.FormatCount());
}

TEST(MultiImage, CopiesAreDeepAndSkipNullEntries) {
    std::unique_ptr<CMultiImage> source = MakeImage();
    // A null entry at index 1 gives four slots. The copy skips it, so the copy holds three formats
    // and its index 1 is the 8-bit one.
    source->m_formats->insert(source->m_formats->begin() + 1, nullptr);
    source->m_path = "C:\\icons\\a.ico";
    source->m_kind = IMAGE_KIND_ICON;
    CImageSource where;
    where.m_modulePath = "C:\\app.exe";
    where.m_resourceId = 7;
    // SetSource stores the source in m_source. The copy must then get its own CImageSource that
    // compares equal.
    ASSERT_TRUE(source->SetSource(&where));

    CMultiImage copy(*source);
    EXPECT_EQ(3, copy.FormatCount());
    EXPECT_EQ("C:\\icons\\a.ico", copy.m_path);
    EXPECT_EQ(IMAGE_KIND_ICON, copy.m_kind);
    ASSERT_NE(nullptr, copy.m_source);
    EXPECT_NE(source->m_source, copy.m_source);
    EXPECT_TRUE(*copy.m_source == where);
    for (int k = 0; k < copy.FormatCount(); ++k) {
        const CImageFormat* f = copy.GetFormat(k);
        ASSERT_NE(nullptr, f);
        EXPECT_EQ(0x5A, f->m_colorBits[0]);
        EXPECT_NE(nullptr, f->m_mask);
    }
    EXPECT_EQ(8, copy.GetFormat(1)->m_bitCount);

    // Assignment replaces everything; assigning to itself keeps everything.
    CMultiImage target;
    target.AddFormat(MakeFormat(1, 1, 1, false).get(), nullptr);
    // Assignment discards target's single format and takes copies of all three, at addresses
    // different from copy's.
    target = copy;
    EXPECT_EQ(3, target.FormatCount());
    EXPECT_NE(copy.GetFormat(0), target.GetFormat(0));
    CMultiImage& same = target;
    target = same;
    EXPECT_EQ(3, target.FormatCount());
    EXPECT_NE(nullptr, target.m_source);

    // SetSource(nullptr) returns false and clears m_source.
    EXPECT_FALSE(target.SetSource(nullptr));
    EXPECT_EQ(nullptr, target.m_source);
    // Clear removes the list itself, so a later AddFormat returns 2, the same code as for a null
    // argument.
    target.Clear();
    EXPECT_EQ(nullptr, target.m_formats);
    EXPECT_EQ(0, target.FormatCount());
    EXPECT_EQ(2, target.AddFormat(MakeFormat(1, 1, 1, false).get(), nullptr)) << "no list after Clear";
}

// ---- CImageRef ---------------------------------------------------------------------------------

TEST(ImageRef, NullArgumentsGiveAHolderOfANewOwnedImage) {
    // Every way of constructing without an image allocates an empty owned one, so m_image is not
    // null. SetImage(nullptr) is refused and keeps the current image.
    const CImageRef plain;
    const CImageRef fromNullHolder(static_cast<const CImageRef*>(nullptr));
    const CImageRef fromNullImage(static_cast<CMultiImage*>(nullptr), false);
    for (const CImageRef* ref : {&plain, &fromNullHolder, &fromNullImage}) {
        ASSERT_NE(nullptr, ref->m_image);
        EXPECT_EQ(1, ref->m_owns);
        EXPECT_EQ(0, ref->m_image->FormatCount());
    }
    CImageRef ref;
    EXPECT_FALSE(ref.SetImage(nullptr, true));
    EXPECT_NE(nullptr, ref.m_image);
}

TEST(ImageRef, CopyOfABorrowerBorrowsTheSameImage) {
    std::unique_ptr<CMultiImage> image = MakeImage();
    {
        // A borrower keeps the caller's pointer with m_owns 0, and its copy borrows the same
        // pointer. Destroying the first holder therefore leaves the image usable.
        std::unique_ptr<CImageRef> first(new CImageRef(image.get(), false));
        EXPECT_EQ(image.get(), first->m_image);
        EXPECT_EQ(0, first->m_owns);
        CImageRef second(*first);
        EXPECT_EQ(image.get(), second.m_image);
        EXPECT_EQ(0, second.m_owns);
        first.reset();
        EXPECT_EQ(3, second.m_image->FormatCount());
    }
    EXPECT_EQ(3, image->FormatCount()) << "the borrowed image outlives every holder";
}

TEST(ImageRef, CopyOfAnOwnerOwnsAnIndependentImage) {
    std::unique_ptr<CMultiImage> image = MakeImage();
    // Owning construction stores a copy of the given image, not the pointer, so the caller's
    // unique_ptr keeps its own image.
    CImageRef owner(image.get(), true);
    EXPECT_EQ(1, owner.m_owns);
    EXPECT_NE(image.get(), owner.m_image);
    CImageRef copy;
    // Copying an owner deep-copies its image. A format added to the copy leaves the owner's count
    // at 3.
    copy = owner;
    EXPECT_EQ(1, copy.m_owns);
    EXPECT_NE(owner.m_image, copy.m_image);
    copy.m_image->AddFormat(MakeFormat(64, 64, 32, false).get(), nullptr);
    EXPECT_EQ(4, copy.m_image->FormatCount());
    EXPECT_EQ(3, owner.m_image->FormatCount());
}

// Handing a holder the image it already holds must not free that image before it is used.
TEST(ImageRef, HoldingItsOwnImageAgainKeepsItAlive) {
    // The temporary from MakeImage dies at the end of this statement. The holder stays usable
    // because owning construction keeps a copy.
    CImageRef owner(MakeImage().get(), true);
    CMultiImage* held = owner.m_image;
    ASSERT_TRUE(owner.SetImage(held, true));
    EXPECT_EQ(held, owner.m_image);
    EXPECT_EQ(1, owner.m_owns);
    ASSERT_EQ(3, owner.m_image->FormatCount());
    EXPECT_EQ(0x5A, owner.m_image->GetFormat(2)->m_colorBits[0]);

    // Asked to borrow what it owns, it keeps owning: nobody else would free it.
    ASSERT_TRUE(owner.SetImage(held, false));
    EXPECT_EQ(held, owner.m_image);
    EXPECT_EQ(1, owner.m_owns);

    // An owner assigned from a holder that borrows the owner's image keeps that image alive.
    const CImageRef borrower(held, false);
    // The borrower points at the owner's own image. After assignment, the owner still holds that
    // pointer with m_owns 1, so the image stays alive and owned.
    owner = borrower;
    EXPECT_EQ(held, owner.m_image);
    EXPECT_EQ(1, owner.m_owns);
    EXPECT_EQ(3, held->FormatCount());

    // A borrower asked to own its borrowed image owns a copy and leaves the original alone.
    std::unique_ptr<CMultiImage> image = MakeImage();
    CImageRef ref(image.get(), false);
    // Switching a borrower to owning the same image makes a copy, because the original still
    // belongs to the caller's unique_ptr.
    ASSERT_TRUE(ref.SetImage(image.get(), true));
    EXPECT_EQ(1, ref.m_owns);
    EXPECT_NE(image.get(), ref.m_image);
    EXPECT_EQ(3, ref.m_image->FormatCount());
}

// ---- CImageSource ------------------------------------------------------------------------------

TEST(ImageSource, EqualityComparesEveryFieldExactly) {
    // Equality is exact. A case change in the path or the name, and a change in any other field
    // including m_readOnly, makes two sources unequal.
    CImageSource base;
    base.m_modulePath = "C:\\App.exe";
    base.m_resourceName = "MAIN";
    base.m_resourceId = 5;
    base.m_kind = IMAGE_KIND_CURSOR;
    EXPECT_TRUE(base == CImageSource(&base));
    const struct {
        const char* change;
        void (*apply)(CImageSource&);
    } changes[] = {
        {"path case", [](CImageSource& s) { s.m_modulePath = "C:\\app.exe"; }},
        {"name case", [](CImageSource& s) { s.m_resourceName = "Main"; }},
        {"id", [](CImageSource& s) { s.m_resourceId = 6; }},
        {"kind", [](CImageSource& s) { s.m_kind = IMAGE_KIND_ICON; }},
        {"flag", [](CImageSource& s) { s.m_readOnly = 0; }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        CImageSource changed(base);
        c.apply(changed);
        EXPECT_FALSE(changed == base);
    }
    CImageSource reset(base);
    // Reset empties the strings, zeroes the id, sets the kind to IMAGE_KIND_NONE and sets the
    // read-only flag back to 1.
    reset.Reset();
    EXPECT_TRUE(reset.m_modulePath.empty());
    EXPECT_EQ(0, reset.m_resourceId);
    EXPECT_EQ(IMAGE_KIND_NONE, reset.m_kind);
    EXPECT_EQ(1, reset.m_readOnly);
}

} // namespace
