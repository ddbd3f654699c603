// The page's side of the browser build, joined to the program's JavaScript by the linker
// (--pre-js). It keeps the data folder in the browser's storage, starts sound at the first
// gesture, tells the game when the page is hidden, and sends the program's output to the
// console: errors (the log's, and the command line's refusals) as errors, the rest as information.
//
// A browser may have no IndexedDB, or refuse to keep more (a full disk, a quota): the game
// plays on from memory, says so once in the console, and tries again at later saves.
(function () {
  'use strict';
  // The data folder; web_window.cpp names the same one.
  var DATA_DIR = '/vorlix';
  // The browser's storage answers within these, or the step counts as failed.
  var READ_TIMEOUT_MS = 5000;
  var STORE_TIMEOUT_MS = 5000;
  // After a failed step the next waits this long, doubling up to the most.
  var RETRY_FIRST_MS = 2000;
  var RETRY_MOST_MS = 60000;
  // The preferences that the browser's storage had not confirmed when a page went, copied
  // synchronously (a database's answer comes too late for a closing page).
  var COPY_KEY = 'vorlix-unsaved-prefs';
  var storage = { ready: false, working: true, busy: false, stored: 0, failed: 0, warned: 0 };
  Module['vorlixStorage'] = storage;

  // One warning for the page's storage until it works again.
  function warnOnce(text) {
    if (storage.warned) return;
    storage.warned = 1;
    console.warn('vorlix: ' + text);
  }

  function hasIndexedDB() {
    try {
      return typeof indexedDB !== 'undefined' && indexedDB !== null;
    } catch (e) {
      return false;  // a browser that forbids it to this page throws on the name alone
    }
  }

  // The canvas has at most this many of the screen's pixels to a CSS pixel (SDL sizes it by
  // the page's devicePixelRatio): past two a phone's eye cannot tell, and every frame drawn,
  // and shown by the browser, pays for each pixel (three is 2.25 times the pixels of two).
  var MAX_PIXEL_RATIO = 2;
  (function capPixelRatio() {
    var own = Object.getOwnPropertyDescriptor(window, 'devicePixelRatio');
    if (!own || !own.get || !own.configurable) return;  // the browser's own, as it is
    Object.defineProperty(window, 'devicePixelRatio', {
      configurable: true,
      enumerable: own.enumerable,
      get: function () { return Math.min(own.get.call(window) || 1, MAX_PIXEL_RATIO); },
    });
  })();

  // The canvas keeps its picture from one frame to the next (WebGL clears it after each frame
  // shown unless asked not to), so that a small change (confetti, a blinking face) redraws
  // only around itself; the program checks that it was kept before it relies on it.
  (function keepDrawingBuffer(canvas) {
    if (!canvas || typeof canvas.getContext !== 'function') return;
    var getContext = canvas.getContext;
    canvas.getContext = function (type, attributes) {
      if (/webgl/.test(String(type)))
        attributes = Object.assign({}, attributes || {}, { preserveDrawingBuffer: true });
      return getContext.call(this, type, attributes);
    };
  })(Module['canvas']);

  Module['print'] = function (text) { console.log(text); };
  Module['printErr'] = function (text) {
    if (/^(error|vorlix): /.test(text)) console.error(text); else console.info(text);
  };

  // How many bytes of each appended file the browser's storage has from this tab: what it
  // held when the page started, then what this tab added.
  var storedUpTo = {};

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    FS.mkdir(DATA_DIR);
    if (!hasIndexedDB()) {
      storage.working = false;
      storage.ready = true;
      warnOnce('this browser keeps no data for the page (no IndexedDB); the game plays on, ' +
               'and what it keeps lasts until the page goes');
      return;
    }
    FS.mount(IDBFS, {}, DATA_DIR);
    addRunDependency('vorlix-storage');
    // Read what the browser kept before the program starts and reads its preferences.
    var settled = false;
    var finish = function (err) {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      if (err) {
        // Later saves still try: they merge with what the storage holds then.
        warnOnce('the browser\'s storage could not be read (' + err + '); the game plays on ' +
                 'without what it kept');
      } else {
        FS.readdir(DATA_DIR).forEach(function (name) {
          var path = DATA_DIR + '/' + name;
          if (FS.isFile(FS.stat(path).mode)) storedUpTo[path] = FS.stat(path).size;
        });
      }
      storage.ready = true;
      removeRunDependency('vorlix-storage');
    };
    var timer = setTimeout(function () { finish('no answer'); }, READ_TIMEOUT_MS);
    try {
      FS.syncfs(true, finish);
    } catch (e) {
      finish(e);
    }
  });

  // Every tab of the page shares the browser's storage, so a tab never copies its whole
  // folder back (that would put its old copy of every file over what the others stored):
  // each written file is stored on its own, in one transaction of the browser's database,
  // which no other tab's can come between. A file written whole replaces the stored one;
  // an appended file gets this tab's new lines after what is stored; the preferences file is
  // read back from storage, this tab's changes are merged into it by the program
  // (Prefs::SaveToFile) and the merge is stored.
  var waiting = [];  // { path, how } in the order asked, each at most once
  var merging = null;  // the preferences file while the program writes its merge

  Module['vorlixStore'] = function (path, how) {
    if (!storage.ready) return;
    if (!storage.working) {
      if (how === 'prefs') Module['_vorlix_web_save_prefs']();  // the folder in memory only
      return;
    }
    if (path === merging && how !== 'prefs') return;  // part of the merge being stored
    var asked = waiting.some(function (w) { return w.path === path && w.how === how; });
    if (!asked) waiting.push({ path: path, how: how });
    storeNext();
  };

  var retryAt = 0;
  var retryDelay = RETRY_FIRST_MS;
  var retryTimer = null;

  function storeNext() {
    if (storage.busy || !waiting.length) return;
    var wait = retryAt - Date.now();
    if (wait > 0) {
      if (!retryTimer) retryTimer = setTimeout(function () { retryTimer = null; storeNext(); }, wait);
      return;
    }
    storage.busy = true;
    var job = waiting.shift();
    var over = false;
    var timer = null;
    var done = function (err) {
      if (over) return;  // an answer after the time-out changes nothing
      over = true;
      clearTimeout(timer);
      if (err) {
        storage.failed++;
        warnOnce('could not keep ' + job.path + ' in the browser (' + err + '); the game ' +
                 'plays on and tries again later');
        // Tried again later: a file written whole is written whole again, an appended one
        // carries its lines further, the preferences' changes came back with SaveLost.
        if (!waiting.some(function (w) { return w.path === job.path && w.how === job.how; }))
          waiting.push(job);
        retryAt = Date.now() + retryDelay;
        retryDelay = Math.min(retryDelay * 2, RETRY_MOST_MS);
      } else {
        storage.stored++;
        storage.warned = 0;
        retryAt = 0;
        retryDelay = RETRY_FIRST_MS;
      }
      storage.busy = false;
      storeNext();
    };
    var lostHere = { run: null, late: false };
    timer = setTimeout(function () {
      lostHere.late = true;
      if (lostHere.run) lostHere.run();
      done('no answer');
    }, STORE_TIMEOUT_MS);
    store(job, function (err) { if (!over) done(err); }, lostHere);
  }

  // A file as IDBFS keeps it (and reads it back at the next start).
  function entry(path, contents) {
    var stat = FS.stat(path);
    return { timestamp: stat.mtime, mode: stat.mode, contents: contents };
  }

  function bytesOf(held) {
    return held && held.contents ? new Uint8Array(held.contents) : new Uint8Array(0);
  }

  // `lostHere.run`, once set, undoes a preferences merge that will not be stored.
  function store(job, done, lostHere) {
    IDBFS.getDB(DATA_DIR, function (err, db) {
      if (err) return done(err);
      var transaction;
      try {
        transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      } catch (e) {
        return done(e);
      }
      var files = transaction.objectStore(IDBFS.DB_STORE_NAME);
      var kept = null;  // what to do once stored
      var lost = null;  // what to do when not
      var failure = null;
      transaction.oncomplete = function () {
        if (lostHere.late) return;  // counted as lost already
        if (kept) kept();
        done(null);
      };
      transaction.onabort = function () {
        if (lostHere.late) return;
        if (lost) lost();
        lost = null;
        done(failure || transaction.error || 'the transaction was aborted');
      };
      var fail = function (e) {
        failure = e;
        try { transaction.abort(); } catch (ignored) { /* already over */ }
      };
      try {
        if (job.how === 'whole') {
          files.put(entry(job.path, FS.readFile(job.path)), job.path);
          return;
        }
        var read = files.get(job.path);
        read.onsuccess = function () {
          try {
            if (job.how === 'append') append(job.path, read.result);
            else mergePrefs(job.path, read.result);
          } catch (e) {
            fail(e);
          }
        };
      } catch (e) {
        fail(e);
      }

      function append(path, held) {
        var mine = FS.readFile(path);
        var from = storedUpTo[path] || 0;
        if (from > mine.length) from = 0;  // the file was made anew
        var before = bytesOf(held);
        var fresh = mine.subarray(from);
        var both = new Uint8Array(before.length + fresh.length);
        both.set(before);
        both.set(fresh, before.length);
        files.put(entry(path, both), path);
        kept = function () { storedUpTo[path] = mine.length; };
      }

      function mergePrefs(path, held) {
        // What the tabs stored so far becomes the file; this tab's changes go over it.
        var ok = 0;
        merging = path;
        try {
          if (held && held.contents) FS.writeFile(path, bytesOf(held));
          else if (FS.analyzePath(path).exists) FS.unlink(path);
          ok = Module['_vorlix_web_save_prefs']();
        } finally {
          merging = null;
        }
        if (!ok) return fail('the preferences could not be written');
        lost = function () { lostHere.run = null; Module['_vorlix_web_prefs_lost'](); };
        lostHere.run = lost;
        kept = function () {
          lostHere.run = null;
          Module['_vorlix_web_prefs_kept']();
          dropOwnCopy();
        };
        files.put(entry(path, FS.readFile(path)), path);
      }
    });
  }

  // A file of the data folder as text, or null (for the browser test and for curious
  // visitors at the console).
  Module['vorlixReadData'] = function (name) {
    try {
      return FS.readFile(DATA_DIR + '/' + name, { encoding: 'utf8' });
    } catch (e) {
      return null;
    }
  };

  // The names in the data folder (for the browser test: an address must make none).
  Module['vorlixListData'] = function () {
    try {
      return FS.readdir(DATA_DIR).filter(function (n) { return n !== '.' && n !== '..'; }).sort();
    } catch (e) {
      return null;
    }
  };

  // ---- the synchronous copy of what the storage has not confirmed
  var ownCopy = null;  // the copy this tab left or took, removed once its changes are stored

  function keepUnsavedCopy() {
    var text = UTF8ToString(Module['_vorlix_web_unsaved_prefs']());
    try {
      if (text) {
        localStorage.setItem(COPY_KEY, text);
        ownCopy = text;
      } else {
        dropOwnCopy();
      }
    } catch (e) {
      // no local storage either: what is not stored yet goes with the page
    }
  }

  function dropOwnCopy() {
    if (ownCopy === null || UTF8ToString(Module['_vorlix_web_unsaved_prefs']())) return;
    try {
      if (localStorage.getItem(COPY_KEY) === ownCopy) localStorage.removeItem(COPY_KEY);
    } catch (e) {
      // nothing to remove
    }
    ownCopy = null;
  }

  // Read by the program at its start, after the storage (web_window.cpp): the copy's values
  // become this run's own changes, merged over what the storage holds by its first save.
  Module['vorlixTakeUnsavedCopy'] = function () {
    try {
      ownCopy = localStorage.getItem(COPY_KEY);
    } catch (e) {
      ownCopy = null;
    }
    return ownCopy || '';
  };

  function running() {
    return typeof Module['_vorlix_web_gesture'] === 'function' && runtimeInitialized;
  }

  // The game's sounds are made at 22050 Hz, the rate its mixer asks for (mixer_audio.cpp): a
  // context at that rate plays them as they are, and the mixer's blocks, which the page's own
  // thread fills, come half as often as at the device's 44.1 or 48 kHz (the browser resamples
  // on its audio thread). A browser that cannot make one at that rate makes its own.
  var SOUND_RATE = 22050;
  function soundContext(Context) {
    try {
      return new Context({ sampleRate: SOUND_RATE });
    } catch (e) {
      return new Context();
    }
  }

  // The page's audio context, made once (`SDL2.audioContext`, where SDL's audio looks for it);
  // false when the browser could not make one and the game plays on silent.
  function soundContextMade() {
    if (noSound) return false;
    var SDL2 = Module['SDL2'] = Module['SDL2'] || {};
    if (SDL2.audioContext) return true;
    // Made here rather than by SDL, so that a browser whose constructor throws (no sound
    // device, a policy) leaves the game silent instead of failing the page.
    try {
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) throw new Error('no Web Audio');
      SDL2.audioContext = soundContext(Context);
    } catch (e) {
      noSound = true;
      console.warn('vorlix: this browser gives the page no sound (' + e + '); the game plays on silent');
      return false;
    }
    // Nothing is to play before the visitor's first gesture: a browser that lets a new context
    // run at once (an installed app, a site played often) has it wait like the others.
    if (!gestured && SDL2.audioContext.state === 'running') SDL2.audioContext.suspend().catch(function () {});
    return true;
  }

  // A browser's first audio context takes it a while to make (it opens the sound device for the
  // page: 50 to 90 ms of the page's thread in Chromium), which made the visitor's first tap, the
  // one that starts sound, stall the animation it began. So the context is made once the game
  // has drawn its first frame, when the page is idle, and the first gesture only resumes it: a
  // context made before any gesture starts suspended (the browser says so once in the console,
  // as a warning), and runs from the gesture on.
  var gestured = false;
  var firstFrameShown = Module['vorlixFirstFrame'];
  Module['vorlixFirstFrame'] = function () {
    if (firstFrameShown) firstFrameShown.apply(this, arguments);
    var later = window.requestIdleCallback || function (f) { return setTimeout(f, 200); };
    later(function () {
      if (!gestured) soundContextMade();
    }, { timeout: 1000 });
  };

  // Sound may start only inside a gesture's own event, so the program is called from here.
  var gestureEvents = ['touchend', 'mousedown', 'keydown', 'pointerup'];
  var noSound = false;
  function onGesture() {
    if (!running()) return;
    gestured = true;
    var sound = soundContextMade() ? 1 : 0;
    if (sound) {
      if (typeof autoResumeAudioContext === 'function') autoResumeAudioContext(Module['SDL2'].audioContext);
      wakeSound();  // a context made ahead waits suspended for this gesture
    }
    if (!Module['_vorlix_web_gesture'](sound)) return;
    watchSoundEnds();
    gestureEvents.forEach(function (type) { window.removeEventListener(type, onGesture, true); });
  }
  gestureEvents.forEach(function (type) { window.addEventListener(type, onGesture, true); });

  // The game's loop pauses while nothing moves (web_window.cpp); whatever the visitor does
  // resumes it, before SDL's own handlers queue the event for the next frame.
  ['pointerdown', 'pointerup', 'pointermove', 'touchstart', 'touchmove', 'touchend', 'touchcancel',
   'mousedown', 'mouseup', 'mousemove', 'wheel', 'keydown', 'keyup', 'resize', 'orientationchange',
   'focus', 'visibilitychange'].forEach(function (type) {
    (type === 'visibilitychange' ? document : window).addEventListener(type, function () {
      if (running()) Module['_vorlix_web_wake']();
    }, true);
  });

  // A sound that ends while the loop is paused: SDL's audio callback runs on the page's
  // thread, once a block, and the mixer leaves an event there when a sound ends.
  function watchSoundEnds() {
    var audio = Module['SDL2'] && Module['SDL2'].audio;
    var node = audio && audio.scriptProcessorNode;
    if (!node || node.vorlixWatched || typeof node.onaudioprocess !== 'function') return;
    var mix = node.onaudioprocess;
    node.onaudioprocess = function (e) {
      mix.call(this, e);
      Module['_vorlix_web_sound_mixed']();
    };
    node.vorlixWatched = true;
  }

  // A hidden page's sound rests, as the desktop's does in the background: the game pauses its
  // voices (web_window.cpp), and the audio context, which would still have the page's thread
  // fill a block of silence some twenty times a second, is suspended until the page shows. A
  // browser that lets it run again only inside a gesture gets it at the next one.
  function madeSoundContext() {
    var SDL2 = Module['SDL2'];
    return SDL2 && SDL2.audioContext;
  }
  function restSound() {
    var context = madeSoundContext();
    if (context && context.state === 'running') context.suspend().catch(function () {});
  }
  function wakeSound() {
    var context = madeSoundContext();
    if (context && context.state === 'suspended' && document.visibilityState !== 'hidden')
      context.resume().catch(function () {});
  }
  ['touchend', 'mousedown', 'keydown'].forEach(function (type) {
    window.addEventListener(type, wakeSound, true);
  });
  window.addEventListener('pageshow', wakeSound);

  // Hidden (another tab, the home screen, a closing page): written now, while the page runs.
  function onHide() {
    if (!running()) return;
    Module['_vorlix_web_hide']();
    keepUnsavedCopy();
    restSound();
  }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') onHide();
    else wakeSound();
  });
  window.addEventListener('pagehide', onHide);
})();
