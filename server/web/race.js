// The live race page: the course and the coastline once, then the boats, the ranking, the clock
// and the wind from the server every few seconds (as often as the server says). Plain JavaScript on Leaflet, no build step.
//
// The page keeps what it shows in the DOM as well (data attributes on the map, the markers and
// the ranking rows), so that a headless browser can be asked what it drew.
"use strict";

(function () {
  var pollMs = 2000;         // the server says how often (never below a second: its snapshots)
  var ERROR_RETRY_MS = 5000;
  var TRACKS_MS = 60000;     // the whole tracks now and then; the live positions extend them
  var MAX_TRACK_POINTS = 400;
  var MAX_COAST_ZOOM = 14;

  var raceName = decodeURIComponent(location.pathname.split("/")[2] || "");
  var base = "/race/" + encodeURIComponent(raceName);
  var mapEl = document.getElementById("map");
  var statusEl = document.getElementById("race-status");
  var clockEl = document.getElementById("race-clock");
  document.getElementById("race-name").textContent = raceName;
  document.title = raceName + " - TARV race";

  var map = L.map(mapEl, { attributionControl: false, zoomSnap: 0.25, worldCopyJump: false });
  var coastLayer = L.geoJSON(null, {
    interactive: false,
    style: function () {
      return { className: "coast", color: "#7a6633", weight: 1, fillColor: "#eadfb8", fillOpacity: 1 };
    }
  }).addTo(map);
  var gateLayer = L.layerGroup().addTo(map);
  var windLayer = L.layerGroup().addTo(map);
  var trackLayer = L.layerGroup().addTo(map);
  var boatLayer = L.layerGroup().addTo(map);
  var boats = {};        // name -> {marker, track, moves, cog}
  var serverTracks = {}; // name -> [[lat, lon], ...] from tracks.json
  var windMarkers = [];
  var coastCache = {};   // zoom -> GeoJSON
  var coastZoomShown = -1;
  var clock = null;      // {elapsed, remaining, state, at: performance.now()}
  var polls = 0;

  function setStatus(text) { statusEl.textContent = text || ""; }
  // Leaflet puts a string into a label as HTML: names from the server go in as text.
  function text(s) { return document.createTextNode(s); }

  function getJson(url) {
    return fetch(url, { cache: "no-store", credentials: "omit" }).then(function (r) {
      if (r.status === 429) {
        var wait = parseInt(r.headers.get("Retry-After") || "5", 10);
        var err = new Error("the server asks to wait " + wait + " s");
        err.retryMs = Math.max(1, wait) * 1000;
        throw err;
      }
      if (!r.ok) throw new Error("the server answered " + r.status);
      return r.json();
    });
  }

  // ---- course and coast ----

  // The course fills the map until the watcher moves it (also when the map changes size: a
  // phone turned, the ranking filled in below the map).
  var courseBounds = null, fitting = false, userMoved = false;
  function fitCourse() {
    if (!courseBounds || userMoved) return;
    fitting = true;
    // Room for the labels right of the marks.
    map.fitBounds(courseBounds, { paddingTopLeft: [24, 24], paddingBottomRight: [90, 24], animate: false });
    fitting = false;
  }
  map.on("dragstart", function () { userMoved = true; });
  map.on("zoomstart", function () { if (!fitting) userMoved = true; });
  if (window.ResizeObserver) {
    new ResizeObserver(function () { map.invalidateSize(false); fitCourse(); }).observe(mapEl);
  }

  function drawCourse(course) {
    var bounds = L.latLngBounds(course.area[0], course.area[1]);
    map.setMaxBounds(bounds.pad(0.5));
    var marks = course.gates.map(function (g) { return g.center; });
    if (course.startLine) marks.push(course.startLine);
    courseBounds = marks.length ? L.latLngBounds(marks) : bounds;
    fitCourse();
    map.setMinZoom(Math.max(3, map.getBoundsZoom(bounds) - 1));
    course.gates.forEach(function (g) {
      L.polyline(g.line, { className: "gate-line", color: "#c01010", weight: 4 }).addTo(gateLayer);
      L.circleMarker(g.center, { className: "gate-mark", radius: 5, color: "#c01010", weight: 2,
                                 fillColor: "#fff", fillOpacity: 1 })
        .bindTooltip(text(g.seq + " · " + g.name), { permanent: true, direction: "right",
                                               className: "gate-label", offset: [6, 0] })
        .addTo(gateLayer);
    });
    mapEl.dataset.gates = String(course.gates.length);
    mapEl.dataset.gateNames = course.gates.map(function (g) { return g.seq + ":" + g.name; }).join("|");
  }

  function showCoast(zoom) {
    var geo = coastCache[zoom];
    if (!geo || zoom === coastZoomShown) return;
    coastLayer.clearLayers();
    coastLayer.addData(geo);
    coastZoomShown = zoom;
    mapEl.dataset.coastFeatures = String(geo.features.length);
    mapEl.dataset.coastZoom = String(zoom);
  }

  function loadCoast() {
    var zoom = Math.min(MAX_COAST_ZOOM, Math.round(map.getZoom()));
    if (coastCache[zoom]) { showCoast(zoom); return; }
    getJson(base + "/coast.json?z=" + zoom).then(function (geo) {
      coastCache[zoom] = geo;
      if (Math.min(MAX_COAST_ZOOM, Math.round(map.getZoom())) === zoom) showCoast(zoom);
    }).catch(function (e) { setStatus("Coastline: " + e.message); });
  }

  // ---- boats, ranking, wind, clock ----

  function hullSvg(cog) {
    // A hull seen from above, bow up, turned to the course over ground.
    return '<svg width="24" height="24" viewBox="-12 -12 24 24" style="transform: rotate(' + cog +
      'deg)" aria-hidden="true"><path d="M0,-11 C5,-5 5,4 3.5,10 L-3.5,10 C-5,4 -5,-5 0,-11 Z" ' +
      'fill="#ffffff" stroke="#0b1f66" stroke-width="2"/><line x1="0" y1="-6" x2="0" y2="6" ' +
      'stroke="#0b1f66" stroke-width="1.5"/></svg>';
  }

  function updateBoat(b) {
    var entry = boats[b.name];
    if (!entry) {
      var marker = L.marker(b.pos, {
        icon: L.divIcon({ className: "boat-icon", html: hullSvg(b.cog), iconSize: [24, 24], iconAnchor: [12, 12] }),
        keyboard: false, title: b.name
      });
      marker.bindTooltip(text(b.name), { permanent: true, direction: "top", offset: [0, -12], className: "boat-label" });
      marker.addTo(boatLayer);
      var track = L.polyline(serverTracks[b.name] || [b.pos], { className: "track", color: "#0b1f66", weight: 2, opacity: 0.6 }).addTo(trackLayer);
      entry = boats[b.name] = { marker: marker, track: track, moves: 0, cog: b.cog };
      var el = marker.getElement();
      el.dataset.boat = b.name;
      el.dataset.firstPos = b.pos.join(",");
      el.dataset.firstXy = el.style.transform || "";
    } else {
      var old = entry.marker.getLatLng();
      if (old.lat !== b.pos[0] || old.lng !== b.pos[1]) {
        entry.marker.setLatLng(b.pos);
        entry.moves += 1;
        var points = entry.track.getLatLngs();
        points.push(L.latLng(b.pos));
        entry.track.setLatLngs(points.slice(-MAX_TRACK_POINTS));
      }
      if (entry.cog !== b.cog) {
        entry.marker.getElement().querySelector("svg").style.transform = "rotate(" + b.cog + "deg)";
        entry.cog = b.cog;
      }
    }
    var e = entry.marker.getElement();
    e.dataset.pos = b.pos.join(",");
    e.dataset.cog = String(b.cog);
    e.dataset.moves = String(entry.moves);
    e.dataset.xy = e.style.transform || "";
  }

  function fmtDuration(s) {
    s = Math.max(0, Math.round(s));
    var h = Math.floor(s / 3600), m = Math.floor(s / 60) % 60, sec = s % 60;
    return (h < 10 ? "0" : "") + h + ":" + (m < 10 ? "0" : "") + m + ":" + (sec < 10 ? "0" : "") + sec;
  }

  function showClock() {
    if (!clock) return;
    var gone = (performance.now() - clock.at) / 1000;
    var text;
    if (clock.state === "scheduled") text = "Starts in " + fmtDuration(-clock.elapsed - gone);
    else if (clock.state === "racing") text = "Racing " + fmtDuration(clock.elapsed + gone) +
      " · closes in " + fmtDuration(clock.remaining - gone);
    else text = "Closed";
    clockEl.textContent = text;
  }

  function cell(row, text) {
    var td = document.createElement("td");
    td.textContent = text;
    row.appendChild(td);
  }

  function showRanking(list) {
    var body = document.querySelector("#ranking tbody");
    var rows = document.createDocumentFragment();
    list.forEach(function (b) {
      var tr = document.createElement("tr");
      tr.dataset.name = b.name;
      tr.dataset.rank = String(b.rank);
      if (b.finished) tr.className = "finished";
      cell(tr, String(b.rank));
      cell(tr, b.name);
      cell(tr, b.gates + "/" + b.gateCount);
      cell(tr, b.finished ? "finished" : b.dist.toFixed(2));
      cell(tr, b.sog.toFixed(1));
      rows.appendChild(tr);
    });
    body.replaceChildren ? body.replaceChildren(rows) : (body.innerHTML = "", body.appendChild(rows));
  }

  function windSvg(from) {
    // An arrow the way the air moves.
    return '<svg width="28" height="28" viewBox="-14 -14 28 28" style="transform: rotate(' + (from + 180) +
      'deg)" aria-hidden="true"><path d="M0,-12 L5,-3 L1.5,-3 L1.5,12 L-1.5,12 L-1.5,-3 L-5,-3 Z" ' +
      'fill="#1b2a8a" stroke="#fff" stroke-width="0.8"/></svg>';
  }

  var WIND_SPACING_PX = 70;  // arrows closer than this on screen are left out

  function showWind(list) {
    windLayer.clearLayers();
    var placed = [];
    windMarkers = [];
    list.forEach(function (w) {
      var p = map.latLngToContainerPoint(w.pos);
      for (var i = 0; i < placed.length; i++) {
        if (placed[i].distanceTo(p) < WIND_SPACING_PX) return;
      }
      placed.push(p);
      windMarkers.push(L.marker(w.pos, {
        interactive: false, keyboard: false,
        icon: L.divIcon({ className: "wind-icon", iconSize: [40, 40], iconAnchor: [20, 14],
                          html: windSvg(w.from) + "<span>" + w.kn.toFixed(0) + " kn</span>" })
      }).addTo(windLayer));
    });
    mapEl.dataset.windArrows = String(windMarkers.length);
  }

  var lastWind = [], lastRanked = [];
  map.on("zoomend", function () { showWind(lastWind); declutterLabels(lastRanked); });

  // Names that would cover each other: the better ranked boat keeps its label (the others keep
  // theirs in the ranking and as the marker's title).
  function declutterLabels(ranked) {
    var placed = [];
    ranked.forEach(function (b) {
      var entry = boats[b.name], tip = entry && entry.marker.getTooltip();
      var el = tip && tip.getElement();
      if (!el) return;
      var p = map.latLngToContainerPoint(entry.marker.getLatLng());
      var clash = placed.some(function (q) { return Math.abs(q.x - p.x) < 70 && Math.abs(q.y - p.y) < 18; });
      el.classList.toggle("label-hidden", clash);
      if (!clash) placed.push(p);
    });
  }

  function showLive(live) {
    polls += 1;
    lastWind = live.wind;
    clock = { elapsed: live.elapsed, remaining: live.remaining, state: live.state, at: performance.now() };
    showClock();
    live.boats.forEach(updateBoat);
    lastRanked = live.boats;
    declutterLabels(live.boats);
    showRanking(live.boats);
    showWind(live.wind);
    mapEl.dataset.boats = live.boats.map(function (b) { return b.name; }).join("|");
    mapEl.dataset.polls = String(polls);
    mapEl.dataset.serverTime = live.now;
  }

  function loadTracks() {
    getJson(base + "/tracks.json").then(function (data) {
      data.boats.forEach(function (t) {
        serverTracks[t.name] = t.track;
        if (boats[t.name]) boats[t.name].track.setLatLngs(t.track);
      });
      mapEl.dataset.tracks = String(data.boats.length);
    }).catch(function (e) { setStatus("Tracks: " + e.message); });
  }

  function poll() {
    getJson(base + "/live.json").then(function (live) {
      setStatus("");
      showLive(live);
      pollMs = Math.max(1000, (live.poll || 2) * 1000);
      setTimeout(poll, pollMs);
    }).catch(function (e) {
      setStatus("Live data: " + e.message + "; retrying");
      setTimeout(poll, e.retryMs || ERROR_RETRY_MS);
    });
  }

  getJson(base + "/course.json").then(function (course) {
    drawCourse(course);
    map.on("zoomend", loadCoast);
    loadCoast();
    loadTracks();
    setInterval(loadTracks, TRACKS_MS);
    poll();
    setInterval(showClock, 1000);
  }).catch(function (e) { setStatus("Course: " + e.message); });
})();
