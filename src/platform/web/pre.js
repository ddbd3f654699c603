// The page's side of the browser build, joined to the program's JavaScript by the linker
// (--pre-js). It keeps the data folder in the browser's storage, starts sound at the first
// gesture, tells the game when the page is hidden, and sends the program's output to the
// console: errors (the log's, and the command line's refusals) as errors, the rest as information.
(function () {
  'use strict';
  // The data folder; web_window.cpp names the same one.
  var DATA_DIR = '/vorlix';
  var storage = { ready: false, working: true, busy: false, stored: 0, failed: 0 };
  Module['vorlixStorage'] = storage;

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
    FS.mount(IDBFS, {}, DATA_DIR);
    addRunDependency('vorlix-storage');
    // Read what the browser kept before the program starts and reads its preferences.
    FS.syncfs(true, function (err) {
      if (err) {
        storage.working = false;
        console.warn('vorlix: this browser keeps no data for the page (' + err +
                     '); the preferences last until it closes');
      } else {
        FS.readdir(DATA_DIR).forEach(function (name) {
          var path = DATA_DIR + '/' + name;
          if (FS.isFile(FS.stat(path).mode)) storedUpTo[path] = FS.stat(path).size;
        });
      }
      storage.ready = true;
      removeRunDependency('vorlix-storage');
    });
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

  function storeNext() {
    if (storage.busy || !waiting.length) return;
    storage.busy = true;
    var job = waiting.shift();
    store(job, function (err) {
      if (err) {
        storage.failed++;
        console.warn('vorlix: could not keep ' + job.path + ' in the browser (' + err + ')');
      } else {
        storage.stored++;
      }
      storage.busy = false;
      storeNext();
    });
  }

  // A file as IDBFS keeps it (and reads it back at the next start).
  function entry(path, contents) {
    var stat = FS.stat(path);
    return { timestamp: stat.mtime, mode: stat.mode, contents: contents };
  }

  function bytesOf(held) {
    return held && held.contents ? new Uint8Array(held.contents) : new Uint8Array(0);
  }

  function store(job, done) {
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
        if (kept) kept();
        done(null);
      };
      transaction.onabort = function () {
        if (lost) lost();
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
        lost = function () { Module['_vorlix_web_prefs_lost'](); };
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

  function running() {
    return typeof Module['_vorlix_web_gesture'] === 'function' && runtimeInitialized;
  }

  // Sound may start only inside a gesture's own event, so the program is called from here.
  var gestureEvents = ['touchend', 'mousedown', 'keydown', 'pointerup'];
  function onGesture() {
    if (!running() || !Module['_vorlix_web_gesture']()) return;
    gestureEvents.forEach(function (type) { window.removeEventListener(type, onGesture, true); });
  }
  gestureEvents.forEach(function (type) { window.addEventListener(type, onGesture, true); });

  // Hidden (another tab, the home screen, a closing page): written now, while the page runs.
  function onHide() {
    if (running()) Module['_vorlix_web_hide']();
  }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') onHide();
  });
  window.addEventListener('pagehide', onHide);
})();
