#include "tools/composite_check/inspect.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/composite/layer_composite.h"
#include "engine/io/mapped_file.h"
#include "engine/psd/channel_rows.h"
#include "engine/psd/layer_records.h"
#include "engine/psd/merged_image.h"
#include "engine/psd/patterns.h"
#include "engine/psd/psd_sections.h"

namespace compositecheck {
namespace {

const char* sectionName(engine::SectionType s) {
  switch (s) {
    case engine::SectionType::None: return "";
    case engine::SectionType::OpenFolder: return " group(open)";
    case engine::SectionType::ClosedFolder: return " group(closed)";
    case engine::SectionType::Divider: return " divider";
  }
  return "";
}

void writePpm(engine::RowSource& rows, const std::string& out, unsigned colors) {
  const engine::RowFormat& f = rows.format();
  std::ofstream o(out, std::ios::binary);
  o << "P6\n" << f.width << " " << f.height << "\n255\n";
  std::vector<uint8_t> row(f.rowBytes());
  const size_t plane = f.channelRowBytes();
  const unsigned bytes = f.depth / 8;
  for (uint32_t y = 0; y < f.height; ++y) {
    rows.readRow(row.data());
    for (uint32_t x = 0; x < f.width; ++x) {
      for (unsigned c = 0; c < 3; ++c) {
        const unsigned src = colors >= 3 ? c : 0;
        const uint8_t* p = row.data() + src * plane + size_t{x} * bytes;
        uint8_t v = p[0];
        if (bytes == 4) {
          const uint32_t bits = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
          float fv;
          std::memcpy(&fv, &bits, sizeof fv);
          v = static_cast<uint8_t>(fv <= 0 ? 0 : fv >= 1 ? 255 : fv * 255 + 0.5f);
        }
        o.put(static_cast<char>(v));
      }
    }
  }
}

const char* modelName(engine::Adjustment::Model m) {
  switch (m) {
    case engine::Adjustment::Model::Rgb: return "rgb";
    case engine::Adjustment::Model::Gray: return "gray";
    case engine::Adjustment::Model::Cmyk: return "cmyk";
    case engine::Adjustment::Model::Lab: return "lab";
  }
  return "";
}

// The settings of the adjustments whose rules were settled from documents
// that stack several of them, for taking such documents apart.
void printAdjustmentSettings(const engine::Adjustment& a) {
  using Kind = engine::Adjustment::Kind;
  switch (a.kind) {
    case Kind::Vibrance: std::printf("     vibrance %.2f saturation %.2f\n", a.vibrance, a.vibranceSaturation); break;
    case Kind::ColorBalance:
      std::printf("     colour balance shadows %.2f %.2f %.2f midtones %.2f %.2f %.2f highlights %.2f %.2f %.2f%s\n",
                  a.balance[0][0], a.balance[0][1], a.balance[0][2], a.balance[1][0], a.balance[1][1], a.balance[1][2],
                  a.balance[2][0], a.balance[2][1], a.balance[2][2], a.preserveLuminosity ? " preserve" : "");
      break;
    case Kind::PhotoFilter:
      std::printf("     photo filter colour %.3f %.3f %.3f density %.2f%s\n", a.filterColor[0], a.filterColor[1],
                  a.filterColor[2], a.density, a.preserveLuminosity ? " preserve" : "");
      break;
    case Kind::SelectiveColor:
      std::printf("     selective colour%s", a.selectiveAbsolute ? " absolute" : " relative");
      for (const auto& range : a.selective)
        std::printf(" [%.2f %.2f %.2f %.2f]", range[0], range[1], range[2], range[3]);
      std::printf("\n");
      break;
    case Kind::ChannelMixer:
      std::printf("     channel mixer%s", a.monochrome ? " monochrome" : "");
      for (const auto& row : a.mixer)
        std::printf(" [%.2f %.2f %.2f %.2f %.2f]", row[0], row[1], row[2], row[3], row[4]);
      std::printf("\n");
      break;
    case Kind::HueSaturation:
      std::printf("     hue/saturation hue %.1f saturation %.2f lightness %.2f%s ranges %zu\n", a.hue, a.saturation,
                  a.lightness, a.colorize ? " colorize" : "", a.hueRanges.size());
      break;
    case Kind::BrightnessContrast:
      std::printf("     brightness %.1f contrast %.1f mean %.1f%s\n", a.brightness, a.contrast, a.mean,
                  a.modernBrightness ? " newer" : " legacy");
      break;
    case Kind::Exposure:
      std::printf("     exposure %.3f offset %.4f gamma %.3f\n", a.exposure, a.offset, a.gamma);
      break;
    case Kind::Levels:
      for (const auto& r : a.levelRecords)
        if (!r.identity())
          std::printf("     levels in %.3f..%.3f out %.3f..%.3f gamma %.2f\n", r.inBlack, r.inWhite, r.outBlack,
                      r.outWhite, r.gamma);
      break;
    case Kind::Curves:
      for (size_t i = 0; i < a.curves.size(); ++i) {
        const auto& t = a.curves[i].table;
        if (t.empty()) continue;
        std::printf("     curve %zu:", i);
        for (size_t k = 0; k < t.size(); k += t.size() / 8) std::printf(" %.3f", t[k]);
        std::printf(" %.3f\n", t.back());
      }
      break;
    default: std::printf("     kind %d\n", static_cast<int>(a.kind)); break;
  }
}

}  // namespace

void dumpLayers(const std::string& path) {
  engine::MappedFile file(path);
  const engine::PsdSections s = engine::readPsdSections(file);
  std::printf("%ux%u mode %d depth %u channels %u (colour %u) transparency %d layers %d\n", s.info.width, s.info.height,
              static_cast<int>(s.info.mode), s.info.depth, s.info.channels, s.info.colorChannels,
              s.info.hasMergedTransparency, s.info.layerCount);
  for (const engine::Pattern& p : engine::readPatterns(file, s))
    std::printf("pattern '%s' %ux%u mode %u channels %u\n", p.id.c_str(), p.width, p.height, p.mode, p.channels);
  const engine::LayerInfo info = engine::readLayerInfo(file, s);
  for (size_t i = 0; i < info.layers.size(); ++i) {
    const auto& l = info.layers[i];
    std::printf("%2zu '%s'%s rect %d,%d-%d,%d %s%s op %u fill %u%s%s%s%s%s%s%s\n", i, l.name.c_str(),
                sectionName(l.section), l.rect.left, l.rect.top, l.rect.right, l.rect.bottom,
                engine::blendModeName(l.effectiveBlendMode()), l.blendModeKnown ? "" : "(unknown key)", l.opacity,
                l.fillOpacity, l.clipped ? " clipped" : "", l.visible ? "" : " hidden", l.hasEffects ? " effects" : "",
                l.isAdjustment ? " adjustment" : "", l.hasVectorMask ? " vector-mask" : "",
                l.isSmartObject ? " smart-object" : "", l.hasBlendingRanges ? " blend-if" : "");
    for (const auto& c : l.channels) {
      const uint8_t* p = file.data() + c.offset;
      std::printf("     channel %d length %llu compression %u\n", c.id, static_cast<unsigned long long>(c.length),
                  c.length >= 2 ? unsigned(p[0] << 8 | p[1]) : 99u);
    }
    if (l.adjustment.kind == engine::Adjustment::Kind::GradientFill) {
      const auto& a = l.adjustment;
      std::printf("     gradient shape %d angle %.1f scale %.2f offset %.2f,%.2f reverse %d stops",
                  static_cast<int>(a.shape), a.angle, a.scale, a.offsetX, a.offsetY, a.reverse);
      for (const auto& st : a.colorStops)
        std::printf(" %.3f(%s %.2f %.2f %.2f %.2f mid %.2f)", st.location, modelName(st.model), st.color[0],
                    st.color[1], st.color[2], st.color[3], st.midpoint);
      std::printf(" smoothness %.2f\n", a.smoothness);
    }
    if (l.effects.present && l.hasEffectsOrigin)
      std::printf("     effects origin %.2f,%.2f\n", l.effectsOriginX, l.effectsOriginY);
    if (l.isAdjustment) printAdjustmentSettings(l.adjustment);
    if (l.effects.present) {
      std::printf("     effects master %d scale %.2f%s\n", l.effects.masterEnabled, l.effects.scale,
                  l.effectsUnreadable ? " (unreadable)" : "");
      for (const auto& e : l.effects.effects) {
        if (!e.enabled) continue;  // the editor keeps every effect's settings; only the enabled ones matter
        std::printf("       %s %s op %.2f size %.1f dist %.1f angle %.1f%s spread %.2f noise %.2f pos %d paint %d",
                    engine::effectName(e.kind), engine::blendModeName(e.mode), e.opacity, e.size, e.distance, e.angle,
                    e.useGlobalLight ? "(global)" : "", e.spread, e.noise, static_cast<int>(e.position),
                    static_cast<int>(e.paintType));
        if (e.paint.kind == engine::Adjustment::Kind::SolidColor)
          std::printf(" colour %.0f %.0f %.0f %.0f", e.paint.color[0], e.paint.color[1], e.paint.color[2],
                      e.paint.color[3]);
        if (e.paint.kind == engine::Adjustment::Kind::GradientFill) {
          std::printf(" gradient shape %d angle %.1f scale %.2f reverse %d align %d stops",
                      static_cast<int>(e.paint.shape), e.paint.angle, e.paint.scale, e.paint.reverse, e.alignWithLayer);
          for (const auto& st : e.paint.colorStops)
            std::printf(" %.3f(%.0f %.0f %.0f)", st.location, st.color[0], st.color[1], st.color[2]);
        }
        if (e.paintType == engine::LayerEffect::Paint::Pattern)
          std::printf(" pattern '%s' scale %.2f phase %.1f,%.1f align %d", e.patternId.c_str(), e.patternScale,
                      e.phaseX, e.phaseY, e.alignWithLayer);
        if (!e.linearContour) std::printf(" contour");
        if (e.preciseGlow) std::printf(" precise");
        std::printf("\n");
      }
    }
    if (!l.vectorPath.empty()) {
      double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
      for (const auto& polygon : l.vectorPath.polygons) {
        for (const auto& p : polygon) {
          x0 = std::min(x0, p.x * s.info.width), x1 = std::max(x1, p.x * s.info.width);
          y0 = std::min(y0, p.y * s.info.height), y1 = std::max(y1, p.y * s.info.height);
        }
      }
      std::printf("     vector path %zu polygons, bounds %.2f,%.2f-%.2f,%.2f%s%s\n", l.vectorPath.polygons.size(), x0,
                  y0, x1, y1, l.vectorPath.invert ? " inverted" : "", l.vectorMaskDisabled ? " disabled" : "");
    }
    if (l.vectorMask.present)
      std::printf("     vector mask ch %d rect %d,%d-%d,%d default %u disabled %d density %u feather %.1f\n",
                  l.vectorMask.channel, l.vectorMask.rect.left, l.vectorMask.rect.top, l.vectorMask.rect.right,
                  l.vectorMask.rect.bottom, l.vectorMask.defaultColor, l.vectorMask.disabled, l.vectorMask.density,
                  l.vectorMask.feather);
    if (l.mask.present)
      std::printf("     mask ch %d rect %d,%d-%d,%d default %u disabled %d rendered %d density %u feather %.1f\n",
                  l.mask.channel, l.mask.rect.left, l.mask.rect.top, l.mask.rect.right, l.mask.rect.bottom,
                  l.mask.defaultColor, l.mask.disabled, l.mask.fromRendering, l.mask.density, l.mask.feather);
  }
}

void writePictures(const std::string& path, const std::string& prefix) {
  engine::MappedFile file(path);
  engine::PsdSections s = engine::readPsdSections(file);
  std::vector<uint16_t> channels;
  for (uint16_t c = 0; c < s.info.colorChannels; ++c) channels.push_back(c);
  auto composite = engine::openLayerComposite(file, s, channels);
  writePpm(*composite, prefix + "-composite.ppm", s.info.colorChannels);
  auto merged = engine::openMergedImage(file, s, channels);
  writePpm(*merged, prefix + "-merged.ppm", s.info.colorChannels);
  for (const auto& w : engine::compositeWarnings(*composite)) std::printf("warning: %s\n", w.c_str());
}

void printLayerPixels(const std::string& path, size_t index) {
  engine::MappedFile file(path);
  const engine::PsdSections s = engine::readPsdSections(file);
  const engine::LayerInfo info = engine::readLayerInfo(file, s);
  if (index >= info.layers.size()) return;
  const auto& l = info.layers[index];
  if (l.rect.empty()) return;
  const auto w = static_cast<uint32_t>(l.rect.width()), h = static_cast<uint32_t>(l.rect.height());
  const bool psb = s.info.version == 2;
  std::vector<std::unique_ptr<engine::ChannelRows>> rows;
  std::vector<int16_t> ids;
  for (int16_t c = 0; c < static_cast<int16_t>(s.info.colorChannels); ++c) ids.push_back(c);
  ids.push_back(engine::kTransparencyChannel);
  for (int16_t id : ids) {
    const engine::LayerChannel* ch = l.channel(id);
    rows.push_back(ch ? std::make_unique<engine::ChannelRows>(file, *ch, w, h, s.info.depth, psb) : nullptr);
  }
  std::vector<uint8_t> buf(size_t{w} * 4);
  std::vector<std::vector<double>> values(ids.size(), std::vector<double>(w, 1.0));
  for (uint32_t y = 0; y < h; ++y) {
    for (size_t k = 0; k < ids.size(); ++k) {
      if (!rows[k]) continue;
      rows[k]->read(y, buf.data());
      for (uint32_t x = 0; x < w; ++x) {
        double v = 0;
        if (s.info.depth == 8) {
          v = buf[x] / 255.0;
        } else if (s.info.depth == 16) {
          v = (buf[2 * x] << 8 | buf[2 * x + 1]) / 65535.0;
        } else {
          const uint8_t* p = buf.data() + 4 * x;
          const uint32_t bits = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
          float f;
          std::memcpy(&f, &bits, sizeof f);
          v = f;
        }
        values[k][x] = v;
      }
    }
    for (uint32_t x = 0; x < w; ++x) {
      std::printf("%d %d", l.rect.left + static_cast<int>(x), l.rect.top + static_cast<int>(y));
      for (size_t k = 0; k < ids.size(); ++k) std::printf(" %.6f", values[k][x]);
      std::printf("\n");
    }
  }
}

void printMaskChannel(const std::string& path, size_t index, int id) {
  engine::MappedFile file(path);
  const engine::PsdSections s = engine::readPsdSections(file);
  const engine::LayerInfo info = engine::readLayerInfo(file, s);
  if (index >= info.layers.size() || s.info.depth != 8) return;
  const auto& l = info.layers[index];
  const engine::LayerMask* m = l.mask.channel == id ? &l.mask : l.vectorMask.channel == id ? &l.vectorMask : nullptr;
  const engine::LayerChannel* ch = l.channel(static_cast<int16_t>(id));
  if (!m || !ch || m->rect.empty()) return;
  const auto w = static_cast<uint32_t>(m->rect.width()), h = static_cast<uint32_t>(m->rect.height());
  engine::ChannelRows rows(file, *ch, w, h, 8, s.info.version == 2);
  std::vector<uint8_t> row(w);
  for (uint32_t y = 0; y < h; ++y) {
    rows.read(y, row.data());
    std::printf("%4d:", m->rect.top + static_cast<int>(y));
    for (uint32_t x = 0; x < w; ++x) std::printf(" %3u", row[x]);
    std::printf("\n");
  }
}

}  // namespace compositecheck
