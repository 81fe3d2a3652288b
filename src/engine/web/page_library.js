// The browser's side of the page backend: canvas text, Web Audio, fetch, IndexedDB, new tabs, and what the
// page shows the outside (window.tumbleroo). Called from engine/web through the functions declared in
// page_js.h.
mergeInto(LibraryManager.library, {
  $TR: {
    ctx: null,          // the AudioContext
    buffers: {},        // id -> AudioBuffer
    nextBuffer: 1,
    voices: {},         // id -> {source, gain}
    textCanvas: null,
    syncing: false,
    syncAgain: false,
    offset: null,       // heard context time minus performance time (seconds), smoothed
    // The context time being heard at performance.now() + aheadMs. The output timestamp says which context
    // moment the speaker plays at which performance moment; it comes in steps of the audio callback, so the
    // offset between the two clocks is smoothed (a jump, such as a resume, is taken at once). Without it, the
    // current time less the output latency.
    heard: function (aheadMs) {
      var c = TR.ctx;
      if (!c) return 0;
      var now = performance.now();
      if (c.getOutputTimestamp) {
        var ts = c.getOutputTimestamp();
        if (ts.contextTime > 0 && ts.performanceTime > 0) {
          var sample = ts.contextTime - ts.performanceTime / 1000;
          if (TR.offset === null || Math.abs(sample - TR.offset) > 0.05) TR.offset = sample;
          else TR.offset += 0.05 * (sample - TR.offset);
          return (now + aheadMs) / 1000 + TR.offset;
        }
      }
      return Math.max(0, c.currentTime - (c.outputLatency || c.baseLatency || 0) + aheadMs / 1000);
    },
  },

  tr_audio_open__deps: ['$TR'],
  tr_audio_open: function () {
    var Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) return 0;
    TR.ctx = new Ctx({ latencyHint: 'interactive' });
    var splash = document.getElementById('tap-to-start');
    var update = function () {
      var running = TR.ctx.state === 'running';
      if (splash) splash.style.display = running ? 'none' : 'flex';
      window.tumbleroo.audio = TR.ctx.state;
    };
    // Browsers let a context start on the end of a touch (never its start), a click or a key.
    var resume = function () { if (TR.ctx.state !== 'running') TR.ctx.resume().then(update, update); };
    ['touchend', 'mouseup', 'click', 'keydown'].forEach(function (name) {
      document.addEventListener(name, resume, { capture: true, passive: true });
    });
    TR.ctx.onstatechange = update;
    update();
    return 1;
  },

  tr_audio_running__deps: ['$TR'],
  tr_audio_running: function () { return TR.ctx && TR.ctx.state === 'running' ? 1 : 0; },

  tr_audio_heard__deps: ['$TR'],
  tr_audio_heard: function (aheadMs) { return TR.heard(aheadMs); },

  tr_audio_buffer_from_samples__deps: ['$TR'],
  tr_audio_buffer_from_samples: function (ptr, frames, channels, rate) {
    if (!TR.ctx || frames <= 0) return 0;
    var buffer = TR.ctx.createBuffer(channels, frames, rate);
    var all = HEAPF32.subarray(ptr >> 2, (ptr >> 2) + frames * channels);
    for (var c = 0; c < channels; ++c) {
      var out = buffer.getChannelData(c);
      for (var i = 0; i < frames; ++i) out[i] = all[i * channels + c];
    }
    var id = TR.nextBuffer++;
    TR.buffers[id] = buffer;
    return id;
  },

  tr_audio_buffer_free__deps: ['$TR'],
  tr_audio_buffer_free: function (id) { delete TR.buffers[id]; },

  // Starts buffer `bufferId` at `offset` seconds on voice `voiceId` (stopping what it played); returns the
  // context time the offset's sample is scheduled at.
  tr_voice_play__deps: ['$TR', 'tr_voice_stop'],
  tr_voice_play: function (voiceId, bufferId, offset, loop, volume) {
    var c = TR.ctx, buffer = TR.buffers[bufferId];
    if (!c || !buffer) return -1;
    _tr_voice_stop(voiceId);
    var v = TR.voices[voiceId];
    if (!v) { v = TR.voices[voiceId] = { gain: c.createGain(), source: null }; v.gain.connect(c.destination); }
    v.gain.gain.value = volume;
    v.source = c.createBufferSource();
    v.source.buffer = buffer;
    v.source.loop = !!loop;
    v.source.connect(v.gain);
    var at = c.currentTime;
    v.source.start(at, Math.max(0, Math.min(offset, buffer.duration)));
    return at;
  },

  tr_voice_stop__deps: ['$TR'],
  tr_voice_stop: function (voiceId) {
    var v = TR.voices[voiceId];
    if (v && v.source) { try { v.source.stop(); } catch (e) {} v.source.disconnect(); v.source = null; }
  },

  tr_voice_volume__deps: ['$TR'],
  tr_voice_volume: function (voiceId, volume) { var v = TR.voices[voiceId]; if (v) v.gain.gain.value = volume; },

  tr_voice_free__deps: ['$TR', 'tr_voice_stop'],
  tr_voice_free: function (voiceId) {
    _tr_voice_stop(voiceId);
    var v = TR.voices[voiceId];
    if (v) v.gain.disconnect();
    delete TR.voices[voiceId];
  },

  tr_one_shot__deps: ['$TR'],
  tr_one_shot: function (bufferId, volume) {
    var c = TR.ctx, buffer = TR.buffers[bufferId];
    if (!c || !buffer || c.state !== 'running') return;
    var gain = c.createGain();
    gain.gain.value = volume;
    gain.connect(c.destination);
    var s = c.createBufferSource();
    s.buffer = buffer;
    s.connect(gain);
    s.onended = function () { gain.disconnect(); };
    s.start();
  },

  // Fetches `url` for load `requestId`: audio is decoded by the browser into a buffer of its own, anything
  // else is handed over as bytes. Answers through tr_fetch_done / tr_fetch_audio_done / tr_fetch_failed.
  tr_fetch__deps: ['$TR'],
  tr_fetch: function (requestId, urlPtr, asAudio) {
    var url = UTF8ToString(urlPtr);
    var fail = function (why) {
      var p = allocateUTF8(String(why));
      Module['_tr_fetch_failed'](requestId, p);
      _free(p);
    };
    fetch(url).then(function (response) {
      if (!response.ok) throw 'HTTP ' + response.status + ' from ' + url;
      return response.arrayBuffer();
    }).then(function (data) {
      var size = data.byteLength;
      if (asAudio) {
        if (!TR.ctx) throw 'no Web Audio for ' + url;
        return TR.ctx.decodeAudioData(data).then(function (buffer) {
          var id = TR.nextBuffer++;
          TR.buffers[id] = buffer;
          Module['_tr_fetch_audio_done'](requestId, id, buffer.sampleRate, buffer.numberOfChannels, buffer.length, size);
        }, function () { throw 'the browser cannot decode ' + url; });
      }
      var p = _malloc(Math.max(1, size));
      HEAPU8.set(new Uint8Array(data), p);
      Module['_tr_fetch_done'](requestId, p, size);
      _free(p);
    }).catch(fail);
  },

  // White text on a transparent canvas, lines broken at '\n' and, with wrapWidth > 0, between words; the
  // pixels (RGBA, rows from the top) are malloc'ed for the caller, who frees them.
  tr_text_render__deps: ['$TR'],
  tr_text_render: function (textPtr, px, bold, wrapWidth, align, lineRatio, outSize) {
    var text = UTF8ToString(textPtr);
    if (!TR.textCanvas) TR.textCanvas = document.createElement('canvas');
    var g = TR.textCanvas.getContext('2d', { willReadFrequently: true });
    var font = (bold ? 'bold ' : '') + px + 'px "DejaVu Sans", Verdana, "Helvetica Neue", Arial, sans-serif';
    g.font = font;
    var lines = [];
    text.split('\n').forEach(function (paragraph) {
      if (wrapWidth <= 0) { lines.push(paragraph); return; }
      var line = '';
      paragraph.split(' ').forEach(function (word) {
        var tryLine = line ? line + ' ' + word : word;
        if (line && g.measureText(tryLine).width > wrapWidth) { lines.push(line); line = word; }
        else line = tryLine;
      });
      lines.push(line);
    });
    var lineHeight = Math.ceil(px * lineRatio);
    var width = 1;
    lines.forEach(function (l) { width = Math.max(width, Math.ceil(g.measureText(l).width)); });
    if (wrapWidth > 0) width = Math.max(width, 1);
    var height = lineHeight * lines.length;
    TR.textCanvas.width = width;
    TR.textCanvas.height = height;
    g = TR.textCanvas.getContext('2d', { willReadFrequently: true });
    g.font = font;
    g.fillStyle = '#fff';
    g.textBaseline = 'middle';
    g.textAlign = align === 0 ? 'left' : align === 2 ? 'right' : 'center';
    var x = align === 0 ? 0 : align === 2 ? width : width / 2;
    lines.forEach(function (l, i) { g.fillText(l, x, i * lineHeight + lineHeight / 2); });
    var pixels = g.getImageData(0, 0, width, height).data;
    var p = _malloc(pixels.length);
    HEAPU8.set(pixels, p);
    HEAP32[outSize >> 2] = width;
    HEAP32[(outSize >> 2) + 1] = height;
    return p;
  },

  // The data folder is an IndexedDB store: read in before the game starts, written out after each save.
  tr_data_mount: function (pathPtr) {
    var path = UTF8ToString(pathPtr);
    FS.mkdirTree(path);
    FS.mount(IDBFS, {}, path);
    FS.syncfs(true, function (err) {
      if (err) console.error('Record: cannot read the browser store: ' + err);
      Module['_tr_data_ready'](err ? 0 : 1);
    });
  },

  // One IndexedDB transaction carries every changed file, so the store holds the old record or the new one.
  tr_data_sync__deps: ['$TR'],
  tr_data_sync: function () {
    if (TR.syncing) { TR.syncAgain = true; return; }
    TR.syncing = true;
    window.tumbleroo.syncing = true;
    FS.syncfs(false, function (err) {
      TR.syncing = false;
      window.tumbleroo.syncing = TR.syncAgain;
      if (err) console.error('Record: cannot write the browser store: ' + err);
      window.tumbleroo.saved = (window.tumbleroo.saved || 0) + (err ? 0 : 1);
      if (TR.syncAgain) { TR.syncAgain = false; _tr_data_sync(); }
    });
  },

  tr_open_tab: function (urlPtr) {
    window.open(UTF8ToString(urlPtr), '_blank', 'noopener');
  },

  tr_query: function () { return allocateUTF8(location.search || ''); },

  tr_publish_state: function (jsonPtr) {
    window.tumbleroo.state = JSON.parse(UTF8ToString(jsonPtr));
  },

  tr_publish_summary: function (linePtr) {
    var line = UTF8ToString(linePtr);
    window.tumbleroo.summary = line;
    console.log(line);
  },

  tr_first_frame: function () {
    if (!window.tumbleroo.firstFrameMs) window.tumbleroo.firstFrameMs = performance.now();
  },
});
