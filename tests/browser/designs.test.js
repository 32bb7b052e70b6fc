'use strict';
// Every shipped design as a visitor's window shows it: at the page size the design is
// made for and one window size up, no frame of the title page needs a scroll bar, and
// the title frame's banner reaches the right edge of the window.
//
//   node designs.test.js --cli PATH/kestrune-cli --templates PATH/DravellinTemplates

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const tools = require('./site-tools.js');

function option(name) {
    const i = process.argv.indexOf(name);
    if (i < 0 || i + 1 >= process.argv.length) throw new Error(`usage: node designs.test.js --cli PATH --templates DIR`);
    return path.resolve(process.argv[i + 1]);
}

const cli = option('--cli');
const templatesDir = option('--templates');
const templates = tools.listTemplates(templatesDir);

// The window sizes a design is looked at in: its own page size and the next one up.
const WINDOWS = {
    800: [{ width: 800, height: 600 }, { width: 1024, height: 768 }],
    1024: [{ width: 1024, height: 768 }, { width: 1280, height: 1024 }],
};

let work;
let media;
let browser;

before(async () => {
    assert.ok(fs.existsSync(cli), `${cli} is missing`);
    work = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrune-designs-'));
    media = tools.makeMedia(path.join(work, 'media'));
    browser = await tools.launchBrowser({ width: 800, height: 600 });
});

after(async () => {
    if (browser) await browser.close();
    if (work) fs.rmSync(work, { recursive: true, force: true });
});

// A site with a short title, a two-line description, a picture and three videos plus
// the Get Flash Player button: what a first project looks like.
function buildSite(template) {
    const project = path.join(work, `${template.name}.ksp`);
    tools.writeProject(project, {
        width: template.width,
        template: template.name,
        layout: 'frames',
        title: 'Harbour festival',
        description: 'Three days of music on the quay.\r\nFilmed by the volunteers.',
        picture: media.picture.file,
        videos: [
            { file: media.avi.file, title: 'Opening parade' },
            { file: media.swf.file, title: 'Boats at dusk' },
            { file: media.gif.file, title: 'Fireworks' },
        ],
    });
    const site = path.join(work, template.name);
    const result = tools.run(cli, ['build', project, site, '--templates', templatesDir, '--quiet', '--flash-button']);
    assert.equal(result.status, 0, `kestrune-cli build failed:\n${result.stdout}${result.stderr}`);
    return site;
}

// How far the document in FRAME overflows its frame, in pixels (0 when it fits).
function overflow(frame) {
    return frame.evaluate(() => {
        const e = document.scrollingElement;
        return { x: Math.max(0, e.scrollWidth - e.clientWidth), y: Math.max(0, e.scrollHeight - e.clientHeight) };
    });
}

// Whether the title frame's right-most pixel column shows the banner: a banner that
// stops short of the window's edge leaves that column one flat stretch of the page's
// own background colour.
async function bannerReachesRightEdge(page, frame) {
    const element = await frame.frameElement();
    const box = await element.boundingBox();
    const shot = await page.screenshot({
        clip: { x: box.x + box.width - 1, y: box.y, width: 1, height: box.height },
    });
    const background = await frame.evaluate(() =>
        getComputedStyle(document.body).backgroundColor.match(/\d+/g).map(Number).slice(0, 3));
    const near = (p, q) => p.every((v, i) => Math.abs(v - q[i]) <= 6);
    const column = decodePngColumn(shot);
    return !column.every((p) => near(p, background));
}

// The RGB pixels of a one-pixel-wide PNG screenshot (8-bit RGB or RGBA, no interlace).
function decodePngColumn(png) {
    const zlib = require('zlib');
    let offset = 8;
    let width = 0;
    let height = 0;
    let channels = 0;
    const data = [];
    while (offset < png.length) {
        const length = png.readUInt32BE(offset);
        const type = png.toString('latin1', offset + 4, offset + 8);
        const body = png.subarray(offset + 8, offset + 8 + length);
        if (type === 'IHDR') {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            channels = { 2: 3, 6: 4 }[body[9]];
            assert.ok(body[8] === 8 && channels && body[12] === 0, 'an 8-bit RGB(A) screenshot');
        } else if (type === 'IDAT') {
            data.push(body);
        }
        offset += 12 + length;
    }
    const raw = zlib.inflateSync(Buffer.concat(data));
    const stride = width * channels;
    const pixels = [];
    let previous = Buffer.alloc(stride);
    for (let y = 0; y < height; y++) {
        const filter = raw[y * (stride + 1)];
        const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
        for (let i = 0; i < stride; i++) {
            const a = i >= channels ? line[i - channels] : 0;
            const b = previous[i];
            const c = i >= channels ? previous[i - channels] : 0;
            let add = 0;
            if (filter === 1) add = a;
            else if (filter === 2) add = b;
            else if (filter === 3) add = (a + b) >> 1;
            else if (filter === 4) {
                const p = a + b - c;
                const pa = Math.abs(p - a);
                const pb = Math.abs(p - b);
                const pc = Math.abs(p - c);
                add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            line[i] = (line[i] + add) & 0xff;
        }
        pixels.push([line[0], line[1], line[2]]);
        previous = line;
    }
    return pixels;
}

for (const template of templates) {
    test(`${template.name}: fits its windows`, async () => {
        const T = template.name;
        const site = buildSite(template);
        const page = await browser.context.newPage();
        try {
            const problems = [];
            for (const size of WINDOWS[template.width]) {
                await page.setViewportSize(size);
                await page.goto(`file://${path.join(site, 'index.htm')}`, { waitUntil: 'load' });
                const frames = {
                    title: `${T}_topframe.htm`,
                    menu: `${T}_sideframe.htm`,
                    'title page': `${T}_videoframe.htm`,
                };
                for (const [what, file] of Object.entries(frames)) {
                    const frame = page.frames().find((f) => path.basename(new URL(f.url()).pathname) === file);
                    assert.ok(frame, `${file} is not shown`);
                    await frame.waitForLoadState('load');
                    const over = await overflow(frame);
                    if (over.x || over.y)
                        problems.push(`${size.width}x${size.height}: the ${what} frame overflows by ${over.x} x ${over.y}`);
                    if (what === 'title') {
                        if (!(await bannerReachesRightEdge(page, frame)))
                            problems.push(`${size.width}x${size.height}: the banner stops short of the right edge`);
                    }
                }
            }
            assert.deepEqual(problems, []);
        } finally {
            await page.close();
        }
    });
}
