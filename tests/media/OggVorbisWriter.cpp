/*
 * Encodes float samples into an Ogg Vorbis file with libvorbisenc and libogg. encodeOggVorbis
 * opens the file and an Encoder sets up the info, comment, analysis and stream state; it writes
 * the three header packets on their own pages, feeds samples in chunks of 1024 frames, marks the
 * end with an empty write, drains, and flushes the last page. The Encoder is destroyed before
 * fclose, and the result is false if setup or closing the file failed.
 */
#include "OggVorbisWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>

namespace zrtest {

namespace {

// The encoder's state, released in reverse order of setting up.
struct Encoder {
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;
  ogg_stream_state stream;
  FILE* out;
  // Set only once every part is set up, so the destructor clears stream, block and dsp only when
  // they exist, while info and comment are always initialised and always cleared.
  bool ready = false;

  Encoder(FILE* file, int channels, int rate, float quality, int serial) : out(file) {
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
    // On refusal the constructor returns with ready false, and the caller writes nothing, leaving
    // the opened file empty.
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) return;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_init(&stream, serial);
    ready = true;
  }
  ~Encoder() {
    if (ready) {
      ogg_stream_clear(&stream);
      vorbis_block_clear(&block);
      vorbis_dsp_clear(&dsp);
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }

  void writePage(const ogg_page& page) {
    fwrite(page.header, 1, static_cast<size_t>(page.header_len), out);
    fwrite(page.body, 1, static_cast<size_t>(page.body_len), out);
  }
  void writeHeaders() {
    ogg_packet headers[3];
    vorbis_analysis_headerout(&dsp, &comment, &headers[0], &headers[1], &headers[2]);
    for (auto& header : headers) ogg_stream_packetin(&stream, &header);
    // Flushing puts the headers on pages of their own, so audio packets begin on a fresh page.
    flush();
  }
  // Encodes what the analysis buffer holds and writes every page that is complete.
  void drain() {
    ogg_packet packet;
    ogg_page page;
    // Each block is analysed and passed through bitrate management; packets can come out later
    // than their blocks, so every ready packet is taken before the next block.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) writePage(page);
      }
    }
  }
  void flush() {
    ogg_page page;
    while (ogg_stream_flush(&stream, &page)) writePage(page);
  }
};

}  // namespace

bool encodeOggVorbis(const std::string& path, int channels, int rate, const std::vector<float>& samples,
                     float quality, int serial) {
  FILE* out = fopen(path.c_str(), "wb");
  if (!out) return false;
  bool ready;
  {
    Encoder encoder(out, channels, rate, quality, serial);
    ready = encoder.ready;
    if (ready) {
      encoder.writeHeaders();
      const size_t frames = samples.size() / static_cast<size_t>(channels);
      for (size_t start = 0; start < frames; start += 1024) {
        size_t count = std::min<size_t>(1024, frames - start);
        // vorbis_analysis_buffer gives one array per channel, so interleaved sample
        // (start+i)*channels+c goes to input[c][i].
        float** input = vorbis_analysis_buffer(&encoder.dsp, static_cast<int>(count));
        for (size_t i = 0; i < count; ++i) {
          for (int c = 0; c < channels; ++c) input[c][i] = samples[(start + i) * channels + c];
        }
        vorbis_analysis_wrote(&encoder.dsp, static_cast<int>(count));
        encoder.drain();
      }
      vorbis_analysis_wrote(&encoder.dsp, 0);  // the end of the stream
      encoder.drain();
      // pageout holds back a page that is not full, so flush is needed to write the last one.
      encoder.flush();
    }
  }
  // fclose runs even when setup failed, and its own failure counts too, since buffered pages reach
  // the file only then.
  return fclose(out) == 0 && ready;
}

}  // namespace zrtest
