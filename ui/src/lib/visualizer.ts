/** A particle thrown off the base circle by a loud frame. */
export interface Particle {
  x: number;
  y: number;
  vx: number;
  vy: number;
  life: number;
  maxLife: number;
  size: number;
}

export interface SpectrumBar {
  startX: number;
  startY: number;
  endX: number;
  endY: number;
  value: number;
}

export interface SpectrumFrame {
  centre: { x: number; y: number };
  radius: number;
  outline: { x: number; y: number }[];
  bars: SpectrumBar[];
  /** mean of the drawn bins (0 to 255) */
  mean: number;
}

/**
 * The radial figure of one frame: the lower half of the spectrum over the top of the
 * base circle, right to left, mirrored back through the bottom.
 */
export function spectrumFrame(data: ArrayLike<number>, width: number, height: number): SpectrumFrame {
  const cx = width / 2;
  const cy = height / 2;
  const side = Math.min(width, height);
  const radius = 0.2 * side;
  const reach = side / 1.8 - radius;
  const bins = Math.floor(data.length * 0.5);
  const outline: { x: number; y: number }[] = [];
  const bars: SpectrumBar[] = [];
  let sum = 0;
  const add = (i: number, sign: number) => {
    const v = data[i];
    const loudness = v / 255;
    sum += v;
    const angle = sign * (bins > 1 ? i / (bins - 1) : 0) * Math.PI;
    const cos = Math.cos(angle);
    const sin = Math.sin(angle);
    const r = radius + loudness * 60;
    outline.push({ x: cx + r * cos, y: cy + r * sin });
    const end = radius + loudness * reach;
    bars.push({ startX: cx + radius * cos, startY: cy + radius * sin, endX: cx + end * cos, endY: cy + end * sin, value: v });
  };
  for (let i = 0; i < bins; i++) add(i, -1);
  for (let i = bins - 1; i >= 0; i--) add(i, 1);
  return { centre: { x: cx, y: cy }, radius, outline, bars, mean: bins > 0 ? sum / (2 * bins) : 0 };
}

/** New particles for a frame whose mean is loud enough, half of the time. */
export function spawnParticles(frame: SpectrumFrame, random: () => number = Math.random): Particle[] {
  if (!(frame.mean > 20 && random() > 0.5)) return [];
  const count = Math.floor(frame.mean / 10);
  const spawned: Particle[] = [];
  for (let n = 0; n < count; n++) {
    const angle = random() * 2 * Math.PI;
    const speed = 2 + random() * (frame.mean / 10);
    spawned.push({
      x: frame.centre.x + frame.radius * Math.cos(angle),
      y: frame.centre.y + frame.radius * Math.sin(angle),
      vx: speed * Math.cos(angle),
      vy: speed * Math.sin(angle),
      life: 0,
      maxLife: 50 + random() * 100,
      size: 1 + random() * 3,
    });
  }
  return spawned;
}

/** The theme colour at an alpha: hsla of the joined parts, or blue without a theme colour. */
export function themeColour(parts: string, alpha: number): string {
  return parts ? `hsla(${parts}, ${alpha})` : `rgba(59, 130, 246, ${alpha})`;
}

/** Draws one frame; moves, ages and drops the particles in place. */
export function drawSpectrumFrame(
  ctx: CanvasRenderingContext2D,
  width: number,
  height: number,
  data: ArrayLike<number>,
  particles: Particle[],
  parts: string,
): void {
  ctx.clearRect(0, 0, width, height);
  const frame = spectrumFrame(data, width, height);
  particles.push(...spawnParticles(frame));

  for (let i = particles.length - 1; i >= 0; i--) {
    const p = particles[i];
    p.x += p.vx;
    p.y += p.vy;
    p.life += 1;
    if (p.life >= p.maxLife) {
      particles.splice(i, 1);
      continue;
    }
    ctx.beginPath();
    ctx.arc(p.x, p.y, p.size, 0, 2 * Math.PI);
    ctx.fillStyle = themeColour(parts, 1 - p.life / p.maxLife);
    ctx.fill();
  }

  ctx.lineWidth = 2;
  ctx.lineCap = "round";
  for (const bar of frame.bars) {
    const a = Math.max(0.1, bar.value / 255);
    const gradient = ctx.createLinearGradient(bar.startX, bar.startY, bar.endX, bar.endY);
    gradient.addColorStop(0, themeColour(parts, a * 0.8));
    gradient.addColorStop(0.5, themeColour(parts, a * 0.5));
    gradient.addColorStop(1, themeColour(parts, 0));
    ctx.strokeStyle = gradient;
    ctx.beginPath();
    ctx.moveTo(bar.startX, bar.startY);
    ctx.lineTo(bar.endX, bar.endY);
    ctx.stroke();
  }

  if (frame.outline.length > 0) {
    ctx.beginPath();
    ctx.moveTo(frame.outline[0].x, frame.outline[0].y);
    for (const point of frame.outline.slice(1)) ctx.lineTo(point.x, point.y);
    ctx.closePath();
    ctx.strokeStyle = themeColour(parts, 0.9);
    ctx.stroke();
  }

  ctx.beginPath();
  ctx.arc(frame.centre.x, frame.centre.y, frame.radius, 0, 2 * Math.PI);
  ctx.strokeStyle = themeColour(parts, 0.8);
  ctx.stroke();
}
