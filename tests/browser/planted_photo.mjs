// A stand-in for a photograph with a periodic fault: smooth shading with edges, in colour,
// plus a sinusoid of a known frequency, written as a 24-bit BMP.
import { writeFileSync } from 'node:fs';

// The planted sinusoid: (fx, fy) in cycles per pixel and its amplitude in grey levels.
export const kWave = { fx: 0.125, fy: 0.0625, amplitude: 24 };

function scene(x, y, width, height) {
  const shade = 110 + 50 * Math.sin(x / 41) * Math.cos(y / 29);
  const disc = Math.hypot(x - width * 0.35, y - height * 0.45) < height * 0.22 ? 45 : 0;
  return shade + disc;
}

export function wave(x, y) {
  return kWave.amplitude * Math.cos(2 * Math.PI * (kWave.fx * x + kWave.fy * y));
}

export function writePlantedPhoto(path, width, height) {
  const row = Math.ceil((width * 3) / 4) * 4;
  const file = Buffer.alloc(54 + row * height);
  file.write('BM', 0);
  file.writeUInt32LE(file.length, 2);
  file.writeUInt32LE(54, 10);
  file.writeUInt32LE(40, 14);
  file.writeInt32LE(width, 18);
  file.writeInt32LE(height, 22);
  file.writeUInt16LE(1, 26);
  file.writeUInt16LE(24, 28);
  file.writeUInt32LE(row * height, 34);
  for (let y = 0; y < height; ++y) {
    const at = 54 + row * (height - 1 - y);  // rows run from the bottom
    for (let x = 0; x < width; ++x) {
      const v = scene(x, y, width, height) + wave(x, y);
      const clamp = (c) => Math.max(0, Math.min(255, Math.round(c)));
      file[at + 3 * x] = clamp(v * 0.8 + 20);  // blue
      file[at + 3 * x + 1] = clamp(v);         // green
      file[at + 3 * x + 2] = clamp(v * 1.1);   // red
    }
  }
  writeFileSync(path, file);
}
