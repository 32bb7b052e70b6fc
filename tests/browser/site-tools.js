'use strict';
// Helpers shared by the browser test and scripts/render-template-pictures: small
// real media files, a project file, kestrune-cli, and headless Chromium.

const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');

const CHROMIUM = process.env.KESTRUNE_CHROMIUM || '/usr/bin/chromium';

// Writes bits most significant first, as the Flash format packs its records.
class BitWriter {
    constructor() {
        this.bytes = [];
        this.used = 8;
    }
    put(value, count) {
        for (let i = count - 1; i >= 0; i--) {
            if (this.used === 8) {
                this.bytes.push(0);
                this.used = 0;
            }
            if ((value >>> i) & 1) this.bytes[this.bytes.length - 1] |= 0x80 >> this.used;
            this.used++;
        }
    }
    buffer() {
        return Buffer.from(this.bytes);
    }
}

// A minimal uncompressed Flash movie of the given stage size: header, a background
// colour, one frame, end.
function makeSwf(width, height) {
    const twipsW = width * 20;
    const twipsH = height * 20;
    const nbits = Math.max(twipsW, twipsH).toString(2).length + 1; // signed fields
    const rect = new BitWriter();
    rect.put(nbits, 5);
    rect.put(0, nbits);
    rect.put(twipsW, nbits);
    rect.put(0, nbits);
    rect.put(twipsH, nbits);
    const tag = (code, body) => {
        const header = Buffer.alloc(2);
        header.writeUInt16LE((code << 6) | body.length);
        return Buffer.concat([header, body]);
    };
    const body = Buffer.concat([
        Buffer.from(rect.bytes),
        Buffer.from([0, 12]), // 12 frames per second, 8.8 fixed point
        Buffer.from([1, 0]), // one frame
        tag(9, Buffer.from([0x20, 0x40, 0x80])), // SetBackgroundColor
        tag(1, Buffer.alloc(0)), // ShowFrame
        tag(0, Buffer.alloc(0)), // End
    ]);
    const header = Buffer.alloc(8);
    header.write('FWS', 0, 'latin1');
    header.writeUInt8(6, 3);
    header.writeUInt32LE(8 + body.length, 4);
    return Buffer.concat([header, body]);
}

function run(program, args, options = {}) {
    const result = spawnSync(program, args, { encoding: 'utf8', ...options });
    if (result.error) throw new Error(`${program} could not be started: ${result.error.message}`);
    return result;
}

function runOrThrow(program, args, options) {
    const result = run(program, args, options);
    if (result.status !== 0)
        throw new Error(`${program} ${args.join(' ')} failed (${result.status}):\n${result.stdout}${result.stderr}`);
    return result;
}

// Three short real videos of the three kinds and a picture, with their sizes.
function makeMedia(dir) {
    fs.mkdirSync(dir, { recursive: true });
    const media = {
        avi: { file: path.join(dir, 'parade.avi'), width: 1024, height: 768 },
        swf: { file: path.join(dir, 'boats.swf'), width: 720, height: 480 },
        gif: { file: path.join(dir, 'fireworks.gif'), width: 160, height: 120 },
        picture: { file: path.join(dir, 'harbour.png'), width: 240, height: 160 },
    };
    const ffmpeg = (args) => runOrThrow('ffmpeg', ['-loglevel', 'error', '-y', '-f', 'lavfi', ...args]);
    ffmpeg(['-i', 'testsrc=size=1024x768:rate=5', '-t', '0.4', '-c:v', 'mjpeg', media.avi.file]);
    ffmpeg(['-i', 'testsrc=size=160x120:rate=5', '-t', '0.4', media.gif.file]);
    ffmpeg(['-i', 'color=c=0x3070b0:size=240x160', '-frames:v', '1', media.picture.file]);
    fs.writeFileSync(media.swf.file, makeSwf(media.swf.width, media.swf.height));
    return media;
}

// The project file's text escape: '|' doubled, control characters, '=', '[' and ']'
// written as their code between bars.
function escapeProjectText(text) {
    let out = '';
    for (const ch of text) {
        const code = ch.codePointAt(0);
        if (ch === '|') out += '||';
        else if ((code >= 1 && code <= 30) || ch === '=' || ch === '[' || ch === ']') out += `|${code}|`;
        else out += ch;
    }
    return out;
}

function writeProject(file, project) {
    const lines = [
        '[TemplateDesign]',
        `PageWidth=${project.width}`,
        `TemplateName=${project.template}`,
        '[TitlePage]',
        `TitleText=${escapeProjectText(project.title)}`,
        `DescriptionText=${escapeProjectText(project.description)}`,
        `PictureFilePath=${escapeProjectText(project.picture || '')}`,
        '[VideoFiles]',
    ];
    project.videos.forEach((video, i) => {
        lines.push(`VideoFile${i + 1}=${video.file}`, `VideoTitle${i + 1}=${escapeProjectText(video.title)}`);
    });
    // Without a layout the project says nothing, and the site gets the default one.
    const build = [];
    if (project.layout) build.push(`Layout=${project.layout}`);
    if (project.originals !== undefined) build.push(`OfferOriginals=${project.originals ? 1 : 0}`);
    if (build.length) lines.push('[SiteBuild]', ...build);
    fs.writeFileSync(file, lines.join('\r\n') + '\r\n');
}

// The designs shipped in a templates folder: every T of a "T.page_tn.gif".
function listTemplates(templatesDir) {
    return fs
        .readdirSync(templatesDir)
        .map((name) => /^(.*_(800|1024))\.page_tn\.gif$/i.exec(name))
        .filter(Boolean)
        .map((m) => ({ name: m[1].toLowerCase(), width: Number(m[2]) }))
        .sort((a, b) => a.name.localeCompare(b.name));
}

function loadPlaywright() {
    try {
        return require('playwright-core');
    } catch (e) {
        throw new Error(`playwright-core is not installed: run "npm ci" in ${__dirname} (scripts/setup-debian does)`);
    }
}

// Headless Chromium from Debian with a new empty profile; never a downloaded browser.
async function launchBrowser(viewport, extraArgs = [], device = {}) {
    if (!fs.existsSync(CHROMIUM)) throw new Error(`${CHROMIUM} is missing: install Debian's chromium`);
    const { chromium } = loadPlaywright();
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrune-chromium-'));
    const context = await chromium.launchPersistentContext(profile, {
        executablePath: CHROMIUM,
        headless: true,
        viewport: { width: viewport.width, height: viewport.height },
        ...device,
        args: [
            '--no-sandbox',
            '--disable-gpu',
            '--disable-quic',
            '--no-first-run',
            '--disable-background-networking',
            '--disable-component-update',
            '--disable-sync',
            ...extraArgs,
        ],
    });
    const close = async () => {
        await context.close();
        fs.rmSync(profile, { recursive: true, force: true });
    };
    return { context, close };
}

module.exports = {
    BitWriter,
    makeSwf,
    makeMedia,
    escapeProjectText,
    writeProject,
    listTemplates,
    launchBrowser,
    run,
    runOrThrow,
};
