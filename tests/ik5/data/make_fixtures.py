#!/usr/bin/python3
"""Makes the small image fixtures of the imaging library tests (run with Debian's python3-pil;
the output is committed, so the tests never need this script or its sources).

Every picture is a 96 x 64 scale of sunset_by_Aitzol_Berasategi.jpg (lomiri-wallpapers-16.04,
CC-BY-4.0, Aitzol Berasategi, 2018) with two solid patches painted on it: red (200, 40, 40) in
the top-left 16 x 16 corner and blue (40, 40, 200) in the top-right one. The tests check the
size, the patch colours and where the patches end up."""
import io
import os
import sys

from PIL import Image, ImageCms, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = "/usr/share/backgrounds/sunset_by_Aitzol_Berasategi.jpg"
if not os.path.exists(SOURCE):
    # The shared test photos beside the repository.
    SOURCE = os.path.join(HERE, "../../../../shared/testdata/photos/sunset_by_Aitzol_Berasategi.jpg")
ADOBE = "/usr/share/color/icc/colord/AdobeRGB1998.icc"  # colord-data, CC0-1.0
SWAPPED = "/usr/share/color/icc/colord/SwappedRedAndGreen.icc"  # colord-data, CC0-1.0
RED, BLUE = (200, 40, 40), (40, 40, 200)


def base():
    im = Image.open(SOURCE)
    im.draft("RGB", (384, 256))
    im = im.convert("RGB").resize((96, 64), Image.LANCZOS)
    d = ImageDraw.Draw(im)
    d.rectangle((0, 0, 15, 15), fill=RED)
    d.rectangle((80, 0, 95, 15), fill=BLUE)
    return im


def out(name):
    return os.path.join(HERE, name)


def main():
    im = base()
    im.save(out("rgb420.jpg"), quality=92, subsampling=2)
    im.save(out("rgb422.jpg"), quality=92, subsampling=1)
    im.save(out("rgb444.jpg"), quality=92, subsampling=0)
    im.save(out("progressive.jpg"), quality=92, progressive=True)
    im.convert("L").save(out("gray.jpg"), quality=92)
    im.convert("CMYK").save(out("cmyk_adobe.jpg"), quality=95)  # inverted CMYK, Adobe marker
    # EXIF orientations: stored so that applying the tag gives `im` back.
    inverse = {1: None, 2: Image.FLIP_LEFT_RIGHT, 3: Image.ROTATE_180, 4: Image.FLIP_TOP_BOTTOM,
               5: Image.TRANSPOSE, 6: Image.ROTATE_90, 7: Image.TRANSVERSE, 8: Image.ROTATE_270}
    for o, t in inverse.items():
        stored = im if t is None else im.transpose(t)
        exif = Image.Exif()
        exif[0x0112] = o
        stored.save(out(f"orient{o}.jpg"), quality=92, exif=exif.tobytes())
    # Colour-managed: the same colours expressed in Adobe RGB, and a profile that swaps R and G.
    srgb = ImageCms.createProfile("sRGB")
    adobe = ImageCms.getOpenProfile(ADOBE)
    ImageCms.profileToProfile(im, srgb, adobe, renderingIntent=0, outputMode="RGB").save(
        out("adobergb.jpg"), quality=95, icc_profile=open(ADOBE, "rb").read())
    swapped = im.copy()
    r, g, b = swapped.split()
    Image.merge("RGB", (g, r, b)).save(out("swapped_profile.png"),
                                        icc_profile=open(SWAPPED, "rb").read())
    # PNG kinds.
    im.save(out("rgb8.png"))
    im.convert("L").save(out("gray8.png"))
    im.save(out("tmp.png"))
    os.system(f"/usr/bin/convert {out('tmp.png')} -depth 16 png48:{out('rgb16.png')}")
    os.remove(out("tmp.png"))
    pal = im.quantize(colors=255)
    palette = pal.getpalette()[: 255 * 3] + [0, 255, 0]  # index 255: green, fully transparent
    pal.putpalette(palette)
    d = ImageDraw.Draw(pal)
    d.rectangle((0, 48, 15, 63), fill=255)  # bottom-left corner transparent
    pal.save(out("palette_alpha.png"), transparency=255)
    rgba = im.convert("RGBA")
    ImageDraw.Draw(rgba).rectangle((0, 48, 15, 63), fill=(0, 255, 0, 0))
    rgba.save(out("rgba.png"))
    # GIF: two frames, the second mirrored; the first frame's bottom-left corner transparent.
    f1 = pal.copy()
    f2 = pal.transpose(Image.FLIP_LEFT_RIGHT)
    f1.save(out("animated.gif"), save_all=True, append_images=[f2], transparency=255, optimize=False,
            duration=100, loop=0)
    # BMP, TIFF, WebP.
    im.save(out("rgb24.bmp"))
    im.quantize(colors=256).save(out("palette8.bmp"))
    im.save(out("rgb_lzw.tif"), compression="tiff_lzw")
    im.save(out("lossy.webp"), quality=95)
    rgba.save(out("alpha_lossless.webp"), lossless=True)
    im.save(out("rgb8.ppm"))  # input of make_heic (see make_heic.cpp)


if __name__ == "__main__":
    main()
