// Runs inside the module before main: the C: and user folders live under
// /persist, kept in IndexedDB, so the setup's choices survive a reload.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir("/persist");
  FS.mount(IDBFS, {}, "/persist");
  addRunDependency("lumenf-storage");
  FS.syncfs(true, function (error) {
    if (error) err("lumenf: the browser's storage cannot be read (" + error + "); C: starts empty");
    ["/persist/c", "/persist/user"].forEach(function (dir) {
      try { FS.mkdir(dir); } catch (e) { /* already there */ }
    });
    removeRunDependency("lumenf-storage");
  });
});

// Writes the folders back. One write at a time; a request during a write
// runs once it is done, so the last state always reaches the storage, and
// `done` is called once a write that began after the request has ended.
(function () {
  var busy = false, again = false, waiting = [], current = [];
  function write() {
    busy = true;
    current = waiting;
    waiting = [];
    FS.syncfs(false, function (error) {
      busy = false;
      if (error) err("lumenf: the browser's storage cannot be written (" + error + ")");
      current.forEach(function (done) { done(); });
      current = [];
      if (again) { again = false; write(); }
    });
  }
  Module.lumenfSync = function (done) {
    if (done) waiting.push(done);
    if (busy) { again = true; return; }
    write();
  };
})();
