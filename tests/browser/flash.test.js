'use strict';
// Flash movies in the sites of every shipped design, seen as a visitor sees them: the
// sites are served by "kestrune-cli serve", opened in headless Chromium, and the Flash
// emulator that travels with each site must draw the movie in the player area, for an
// uncompressed (FWS) and a compressed (CWS) movie. The movies are made here: a stage
// of one colour with a big rectangle of another, so the pixels tell whether the movie
// itself was drawn.
//
//   node flash.test.js --cli PATH/kestrune-cli --templates PATH/DravellinTemplates

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const readline = require('readline');
const { spawn } = require('child_process');
const tools = require('./site-tools.js');

function option(name) {
    const i = process.argv.indexOf(name);
    if (i < 0 || i + 1 >= process.argv.length) throw new Error('usage: node flash.test.js --cli PATH --templates DIR');
    return path.resolve(process.argv[i + 1]);
}

const cli = option('--cli');
const templatesDir = option('--templates');
const templates = tools.listTemplates(templatesDir);

const { BitWriter } = tools;

// Bits for a signed field that holds every value given.
const signedBits = (...values) => Math.max(...values.map((v) => Math.abs(v).toString(2).length)) + 1;

function rect(xMax, yMax) {
    const n = signedBits(xMax, yMax);
    const w = new BitWriter();
    w.put(n, 5);
    for (const v of [0, xMax, 0, yMax]) w.put(v, n);
    return w.buffer();
}

function tag(code, body) {
    if (body.length < 63) {
        const header = Buffer.alloc(2);
        header.writeUInt16LE((code << 6) | body.length);
        return Buffer.concat([header, body]);
    }
    const header = Buffer.alloc(6);
    header.writeUInt16LE((code << 6) | 0x3f);
    header.writeUInt32LE(body.length, 2);
    return Buffer.concat([header, body]);
}

// A stage of colour `stage` with a solid rectangle of colour `fill` over its middle
// 80 percent: SetBackgroundColor, DefineShape, PlaceObject2, ShowFrame.
function makeFlashMovie({ width, height, stage, fill, compressed }) {
    const W = width * 20;
    const H = height * 20; // twips
    const x0 = W / 10;
    const y0 = H / 10;
    const w = (W * 8) / 10;
    const h = (H * 8) / 10;

    const shape = new BitWriter();
    shape.put(1, 4); // fill index bits
    shape.put(0, 4); // line index bits
    // Style change: move to the corner, fill style 1 on the right of the edges.
    shape.put(0b000101, 6);
    const move = signedBits(x0, y0);
    shape.put(move, 5);
    shape.put(x0, move);
    shape.put(y0, move);
    shape.put(1, 1);
    // Four straight edges, clockwise on screen: right, down, left, up.
    const edge = signedBits(w, h);
    for (const [vertical, delta] of [[0, w], [1, h], [0, -w], [1, -h]]) {
        shape.put(0b11, 2);
        shape.put(edge - 2, 4);
        shape.put(0, 1); // not a general line
        shape.put(vertical, 1);
        shape.put(delta & ((1 << edge) - 1), edge);
    }
    shape.put(0, 6); // end of shape

    const defineShape = Buffer.concat([
        Buffer.from([1, 0]), // character 1
        rect(W, H),
        Buffer.from([1, 0x00, ...fill]), // one solid fill style
        Buffer.from([0]), // no line styles
        shape.buffer(),
    ]);
    const body = Buffer.concat([
        rect(W, H),
        Buffer.from([0, 12]), // 12 frames per second
        Buffer.from([1, 0]), // one frame
        tag(9, Buffer.from(stage)), // SetBackgroundColor
        tag(2, defineShape), // DefineShape
        tag(26, Buffer.from([0x06, 1, 0, 1, 0, 0x00])), // PlaceObject2: character 1 at depth 1
        tag(1, Buffer.alloc(0)), // ShowFrame
        tag(0, Buffer.alloc(0)), // End
    ]);
    const header = Buffer.alloc(8);
    header.write(compressed ? 'CWS' : 'FWS', 0, 'latin1');
    header.writeUInt8(8, 3);
    header.writeUInt32LE(8 + body.length, 4);
    return Buffer.concat([header, compressed ? zlib.deflateSync(body) : body]);
}

const STAGE = [0x20, 0x40, 0x80];
const MOVIES = [
    { name: 'lighthouse', title: 'Lighthouse (FWS)', compressed: false, fill: [0xe0, 0x30, 0x30] },
    { name: 'regatta', title: 'Regatta (CWS)', compressed: true, fill: [0x30, 0xc0, 0x50] },
];
const SIZE = { width: 640, height: 480 };

let work;
let sitesDir;
let server;
let address;
let browser;
let decoder;

// "kestrune-cli serve" over the folder of all sites; its first line is the address.
function startServer(folder) {
    const child = spawn(cli, ['serve', folder, '--idle-exit', '600'], { stdio: ['ignore', 'pipe', 'inherit'] });
    const firstLine = new Promise((resolve, reject) => {
        const lines = readline.createInterface({ input: child.stdout });
        lines.once('line', resolve);
        child.once('exit', (code) => reject(new Error(`kestrune-cli serve ended (${code}) before its address`)));
        child.once('error', reject);
    });
    return { child, firstLine };
}

before(async () => {
    assert.ok(fs.existsSync(cli), `${cli} is missing`);
    assert.ok(fs.existsSync(path.join(templatesDir, 'ruffle', 'ruffle.js')),
        'the Flash emulator is not in the templates folder: run scripts/setup-debian and build');
    work = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrune-flash-'));
    sitesDir = path.join(work, 'sites');
    fs.mkdirSync(sitesDir);
    const media = path.join(work, 'media');
    fs.mkdirSync(media);
    for (const movie of MOVIES) {
        movie.file = path.join(media, `${movie.name}.swf`);
        fs.writeFileSync(movie.file, makeFlashMovie({ ...SIZE, stage: STAGE, ...movie }));
    }

    server = startServer(sitesDir);
    address = await server.firstLine;
    assert.match(address, /^http:\/\/127\.0\.0\.1:\d+\/$/);

    // Autoplay with sound allowed, as after a click: otherwise the emulator lays its
    // "click to unmute" veil over the movie.
    browser = await tools.launchBrowser({ width: 1024, height: 768 }, ['--autoplay-policy=no-user-gesture-required']);
    decoder = await browser.context.newPage();
});

after(async () => {
    if (browser) await browser.close();
    if (server) {
        const ended = new Promise((resolve) => server.child.once('exit', resolve));
        server.child.kill('SIGTERM');
        await ended;
    }
    if (work) fs.rmSync(work, { recursive: true, force: true });
});

// Colours at points given as fractions of a PNG picture, decoded by the browser.
function coloursAt(png, points) {
    return decoder.evaluate(
        async ({ data, points }) => {
            const img = new Image();
            img.src = `data:image/png;base64,${data}`;
            await img.decode();
            const canvas = document.createElement('canvas');
            canvas.width = img.width;
            canvas.height = img.height;
            const g = canvas.getContext('2d');
            g.drawImage(img, 0, 0);
            return points.map(([fx, fy]) => {
                const p = g.getImageData(Math.floor(fx * img.width), Math.floor(fy * img.height), 1, 1).data;
                return [p[0], p[1], p[2]];
            });
        },
        { data: png.toString('base64'), points });
}

const near = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 16);

// Builds T's site with the two movies into the served folder.
function buildSite(template) {
    const project = path.join(work, `${template.name}.ksp`);
    tools.writeProject(project, {
        width: template.width,
        template: template.name,
        layout: 'frames',
        title: 'Flash at the harbour',
        description: 'Two old movies.',
        videos: MOVIES.map((m) => ({ file: m.file, title: m.title })),
    });
    const site = path.join(sitesDir, template.name);
    const result = tools.run(cli, ['build', project, site, '--templates', templatesDir, '--quiet', '--overwrite']);
    assert.equal(result.status, 0, `kestrune-cli build failed:\n${result.stdout}${result.stderr}`);
    return site;
}

test('a site with a Flash movie carries every file of the emulator but its source maps', () => {
    const site = buildSite(templates[0]);
    const shipped = fs.readdirSync(path.join(templatesDir, 'ruffle')).sort();
    assert.ok(shipped.some((f) => f.endsWith('.map')), 'the emulator ships source maps');
    assert.deepEqual(fs.readdirSync(path.join(site, 'ruffle')).sort(), shipped.filter((f) => !f.endsWith('.map')));
    assert.ok(shipped.some((f) => /^LICENSE/i.test(f)), 'the licence texts go along');
});

test('opened as a file, the Flash page says how to watch the movie instead of failing', async () => {
    const site = buildSite(templates[0]);
    const page = await browser.context.newPage();
    const problems = [];
    page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()}`));
    page.on('pageerror', (e) => problems.push(`script error: ${e.message}`));
    try {
        await page.goto(`file://${path.join(site, `${MOVIES[0].name}_0.htm`)}`, { waitUntil: 'load' });
        await page.waitForTimeout(500);
        assert.equal(await page.locator('ruffle-object').count(), 0);
        assert.match(await page.locator('.local').innerText(), /kestrune-cli serve/);
        assert.equal(await page.locator('.remote').isVisible(), false);
        assert.deepEqual(problems, []);
    } finally {
        await page.close();
    }
});

for (const template of templates) {
    test(`${template.name}: the emulator draws both Flash movies`, async () => {
        const T = template.name;
        buildSite(template);
        const page = await browser.context.newPage();
        await page.setViewportSize({ width: template.width, height: (template.width * 3) / 4 });
        const problems = [];
        // Requests to the server only: the emulator drops blob: URLs of its own when
        // the frame moves on to the next movie.
        page.on('requestfailed', (r) => {
            if (r.url().startsWith(address)) problems.push(`request failed: ${r.url()} ${r.failure()?.errorText}`);
        });
        page.on('pageerror', (e) => problems.push(`script error: ${e.message}`));
        page.on('response', (r) => {
            if (r.status() >= 400) problems.push(`${r.status()} for ${r.url()}`);
        });
        try {
            await page.goto(`${address}${T}/index.htm`, { waitUntil: 'load' });
            const side = page.frames().find((f) => f.url().endsWith(`${T}_sideframe.htm`));
            const video = page.frames().find((f) => f.url().endsWith(`${T}_videoframe.htm`));
            assert.ok(side && video, `frames: ${page.frames().map((f) => f.url()).join(', ')}`);

            for (const [i, movie] of MOVIES.entries()) {
                const pageName = `${movie.name}_${i}.htm`;
                await side.getByText(movie.title, { exact: true }).click();
                await video.waitForURL((url) => url.pathname.endsWith(`/${pageName}`));
                const player = video.locator('ruffle-object');
                await player.waitFor({ state: 'visible', timeout: 30000 });

                // The movie is drawn once the emulator has loaded: the middle in the
                // rectangle's colour, a corner in the stage's.
                let seen = null;
                const deadline = Date.now() + 45000;
                while (Date.now() < deadline) {
                    const shot = await player.screenshot();
                    seen = await coloursAt(shot, [[0.5, 0.5], [0.04, 0.04], [0.3, 0.7]]);
                    if (near(seen[0], movie.fill) && near(seen[1], STAGE) && near(seen[2], movie.fill)) break;
                    await new Promise((r) => setTimeout(r, 250));
                }
                assert.ok(near(seen[0], movie.fill) && near(seen[1], STAGE) && near(seen[2], movie.fill),
                    `${T} ${pageName}: the player shows ${JSON.stringify(seen)}, not the movie's ` +
                    `${JSON.stringify(movie.fill)} on ${JSON.stringify(STAGE)}`);
                if (process.env.KESTRUNE_FLASH_SHOTS)
                    await page.screenshot({ path: path.join(process.env.KESTRUNE_FLASH_SHOTS, `${T}-${movie.name}.png`) });
            }
            assert.deepEqual(problems, []);
        } finally {
            await page.close();
        }
    });
}
