// The page around the show: canvas, Web Audio, keys, full screen and the
// frame log. The machine (lumenf.js) calls in through Module.page.
"use strict";
(function () {
  const query = location.search;
  const params = new URLSearchParams(query);
  const deterministic = params.has("deterministic");
  const stage = document.getElementById("stage");
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d", { alpha: false });
  const startButton = document.getElementById("start");
  const statusLine = document.getElementById("status");
  const consoleBox = document.getElementById("console");
  const frameLogBox = document.getElementById("framelog");
  let image = null;
  let presented = 0;
  let audioGaps = 0;
  let running = false;
  let frameLogParts = [];
  const timing = { firstFrameMs: null, startMs: null, endMs: null };

  function say(text) {
    consoleBox.textContent += text + "\n";
    consoleBox.scrollTop = consoleBox.scrollHeight;
  }

  // ---- picture: the scan-out at its own size, scaled by CSS to the largest
  // 4:3 box, in whole multiples of 320x240 when there is room for two.
  function layout() {
    const w = stage.clientWidth, h = stage.clientHeight;
    let bw = Math.min(w, Math.floor(h * 4 / 3)), bh = Math.floor(bw * 3 / 4);
    const k = Math.min(Math.floor(w / 320), Math.floor(h / 240));
    if (k >= 2) { bw = k * 320; bh = k * 240; }
    canvas.style.width = bw + "px";
    canvas.style.height = bh + "px";
  }
  window.addEventListener("resize", layout);
  document.addEventListener("fullscreenchange", layout);
  layout();

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
  }
  document.getElementById("fullscreen").addEventListener("click", toggleFullscreen);

  // ---- sound: chunks of about 20 ms scheduled back to back. What is
  // scheduled and not yet played is the pacing reference of the run.
  const audio = { ctx: null, rate: 0, channels: 0, next: 0, parts: [], frames: 0 };
  function startAudio() {
    if (audio.ctx) { audio.ctx.resume(); return; }
    const AC = window.AudioContext || window.webkitAudioContext;
    if (!AC) { say("This browser has no Web Audio: the show runs silent."); return; }
    audio.ctx = new AC({ latencyHint: "interactive" });
    audio.ctx.resume();
  }
  function flushAudio() {
    if (!audio.frames || !audio.ctx) { audio.parts = []; audio.frames = 0; return; }
    const ch = audio.channels, n = audio.frames;
    const buffer = audio.ctx.createBuffer(ch, n, audio.rate);
    const out = [];
    for (let c = 0; c < ch; c++) out.push(buffer.getChannelData(c));
    let f = 0;
    for (const part of audio.parts) {
      const frames = part.length / ch;
      for (let i = 0; i < frames; i++, f++)
        for (let c = 0; c < ch; c++) out[c][f] = part[i * ch + c] / 32768;
    }
    audio.parts = [];
    audio.frames = 0;
    const source = audio.ctx.createBufferSource();
    source.buffer = buffer;
    source.connect(audio.ctx.destination);
    const now = audioNow();
    if (audio.next < now + 0.005) {
      // Ran dry (the run fell behind): start again just ahead.
      audio.next = now + 0.02;
      document.body.dataset.audioGaps = String(++audioGaps);
    }
    source.start(audio.next);
    audio.next += n / audio.rate;
  }
  function audioRunning() { return audio.ctx && audio.ctx.state === "running"; }
  // Where the context renders now: what is scheduled before it can no
  // longer be played. currentTime moves in steps of the device's buffer
  // (10 ms and more); the output timestamp, taken at the same step, lets
  // the time in between count bit by bit, never backwards.
  let lastAudioNow = 0;
  function audioNow() {
    const ctx = audio.ctx;
    let t = ctx.currentTime;
    if (ctx.getOutputTimestamp) {
      const ts = ctx.getOutputTimestamp();
      if (ts && ts.performanceTime > 0)
        t += Math.min(0.02, Math.max(0, (performance.now() - ts.performanceTime) / 1000));
    }
    lastAudioNow = Math.max(lastAudioNow, t);
    return lastAudioNow;
  }

  // ---- keys: KeyboardEvent.code, turned into scan codes by the machine.
  const keyQueue = [];
  const held = new Set();
  function onKey(event, down) {
    if (!running) {
      if (down && (event.code === "Enter" || event.code === "Space") && !startButton.disabled &&
          !startButton.hidden) { event.preventDefault(); start(); }
      return;
    }
    if (event.code === "F11") {
      event.preventDefault();
      if (down && !event.repeat) toggleFullscreen();
      return;
    }
    if (event.ctrlKey && down && (event.code === "KeyR" || event.code === "KeyW")) return;
    event.preventDefault();
    startAudio();
    if (down) held.add(event.code); else held.delete(event.code);
    keyQueue.push((down ? "+" : "-") + event.code);
  }
  window.addEventListener("keydown", (e) => onKey(e, true));
  window.addEventListener("keyup", (e) => onKey(e, false));
  // Keys held when the page loses the focus are let go, as the window does.
  window.addEventListener("blur", () => {
    for (const code of held) keyQueue.push("-" + code);
    held.clear();
  });
  canvas.addEventListener("mousedown", () => { canvas.focus(); startAudio(); });

  const page = {
    query: () => query,
    present(rgba, width, height, frame) {
      if (canvas.width !== width || canvas.height !== height || !image) {
        canvas.width = width;
        canvas.height = height;
        image = context.createImageData(width, height);
      }
      image.data.set(rgba);
      context.putImageData(image, 0, 0);
      document.body.dataset.presented = String(++presented);
      document.body.dataset.frame = String(frame);
      if (timing.firstFrameMs === null) {
        timing.firstFrameMs = performance.now();
        document.body.dataset.firstFrameMs = timing.firstFrameMs.toFixed(0);
        document.body.dataset.firstFrameAfterStartMs = (timing.firstFrameMs - timing.startMs).toFixed(0);
      }
    },
    audioConfigure(rate, channels) {
      flushAudio();
      audio.rate = rate;
      audio.channels = channels;
    },
    audioWrite(heap16, index, frames) {
      if (!audioRunning() || audio.channels <= 0) return;
      audio.parts.push(heap16.slice(index, index + frames * audio.channels));
      audio.frames += frames;
      if (audio.frames >= audio.rate / 50) flushAudio();
    },
    audioQueuedSeconds() {
      if (!audioRunning()) return -1;
      return Math.max(0, audio.next - audioNow()) + audio.frames / (audio.rate || 1);
    },
    takeKey: () => (keyQueue.length ? keyQueue.shift() : null),
    frameLog(lines) { frameLogParts.push(lines); },
    finished(status) {
      running = false;
      timing.endMs = performance.now();
      flushAudio();
      const seconds = ((timing.endMs - timing.startMs) / 1000).toFixed(1);
      statusLine.textContent = "The run ended with status " + status + " after " + seconds +
          " s. Reload the page to watch again.";
      document.body.dataset.runMs = (timing.endMs - timing.startMs).toFixed(0);
      if (frameLogParts.length) {
        frameLogBox.textContent = frameLogParts.join("");
        frameLogParts = [];
        frameLogBox.hidden = false;
      }
      frameLogBox.dataset.status = String(status);
      frameLogBox.dataset.done = "1";
      // Saved before anyone reloads: the page says when.
      if (Module.lumenfSync) Module.lumenfSync(() => { document.body.dataset.saved = "1"; });
    },
    syncStorage() { if (Module.lumenfSync) Module.lumenfSync(); },
  };

  function start() {
    if (running) return;
    running = true;
    startButton.hidden = true;
    if (!deterministic) startAudio();
    canvas.focus();
    timing.startMs = performance.now();
    statusLine.textContent = deterministic ? "Running as fast as it goes\u2026" : "Playing.";
    Module.callMain([]);
  }
  startButton.addEventListener("click", start);

  // Saved on leaving, so that the last choices are not lost.
  window.addEventListener("pagehide", () => { if (Module.lumenfSync) Module.lumenfSync(); });

  window.Module = {
    page,
    noInitialRun: true,
    print: (text) => say(text),
    printErr: (text) => say(text),
    canvas,
    onRuntimeInitialized() {
      statusLine.textContent = "Ready.";
      startButton.disabled = false;
      startButton.textContent = "Start the show";
      // A deterministic run needs no sound and so no click.
      if (deterministic) start();
    },
    onAbort(what) { statusLine.textContent = "The show stopped: " + what; },
  };
})();
