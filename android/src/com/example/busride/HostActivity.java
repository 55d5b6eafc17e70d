package com.example.busride;

import android.app.Activity;
import android.content.ActivityNotFoundException;
import android.content.Intent;
import android.content.pm.PackageInfo;
import android.content.pm.PackageManager;
import android.net.ConnectivityManager;
import android.net.Network;
import android.net.NetworkCapabilities;
import android.net.Uri;
import android.os.Bundle;
import android.view.ViewGroup;
import android.webkit.WebView;
import android.webkit.WebViewClient;
import android.widget.FrameLayout;

/**
 * The host activity around the native game. The native side reaches it by method name and
 * JNI signature only: the static cppCall_logsth hands over the running instance, every other
 * call is an instance method. Calls arrive on the game's thread, so anything touching views
 * hops to the UI thread and returns at once. The page methods answer whether a page will
 * open, so that the game waits for the user to come back only when one does.
 */
public class HostActivity extends Activity {
    static {
        System.loadLibrary("busride");
    }

    private static HostActivity current;
    private WebView webView;

    /** Tells the native side the activity is back in front; it hands this to its main thread. */
    private static native void nativeOnResumeCallback();

    @Override
    protected void onCreate(Bundle state) {
        super.onCreate(state);
        current = this;
    }

    @Override
    protected void onResume() {
        super.onResume();
        current = this;
        nativeOnResumeCallback();
    }

    @Override
    protected void onDestroy() {
        if (current == this) current = null;
        super.onDestroy();
    }

    @Override
    public void onBackPressed() {
        if (webView != null) {
            closeWebView();
            return;
        }
        super.onBackPressed();
    }

    public static Object cppCall_logsth() {
        return current;
    }

    public boolean isWifiConnectedJNI() {
        return hasTransport(NetworkCapabilities.TRANSPORT_WIFI);
    }

    public boolean isNetWorkConnectedJNI() {
        ConnectivityManager cm = (ConnectivityManager) getSystemService(CONNECTIVITY_SERVICE);
        if (cm == null) return true;
        Network network = cm.getActiveNetwork();
        if (network == null) return false;
        NetworkCapabilities caps = cm.getNetworkCapabilities(network);
        return caps != null && caps.hasCapability(NetworkCapabilities.NET_CAPABILITY_INTERNET);
    }

    public int getVersionCodeJni() {
        try {
            PackageInfo info = getPackageManager().getPackageInfo(getPackageName(), 0);
            return info.versionCode;
        } catch (PackageManager.NameNotFoundException e) {
            return 0;
        }
    }

    public String getPackageID() {
        return getPackageName();
    }

    public boolean showWebViewJNI(final String address) {
        if (!isWebAddress(Uri.parse(address))) return false;
        runOnUiThread(() -> openWebView(address));
        return true;
    }

    public boolean moveWebView(final String address) {
        return openBrowser(address);
    }

    public boolean moveAppStoreJNI(final String packageName) {
        return openBrowser("market://details?id=" + Uri.encode(packageName));
    }

    public boolean moveYoutubeJni(final String address) {
        return openBrowser(address);
    }

    public boolean forceUpdateAppJNI() {
        return moveAppStoreJNI(getPackageName());
    }

    private static boolean isWebAddress(Uri uri) {
        final String scheme = uri.getScheme();
        return scheme != null && (scheme.equals("http") || scheme.equals("https"));
    }

    private boolean hasTransport(int transport) {
        ConnectivityManager cm = (ConnectivityManager) getSystemService(CONNECTIVITY_SERVICE);
        if (cm == null) return false;
        Network network = cm.getActiveNetwork();
        if (network == null) return false;
        NetworkCapabilities caps = cm.getNetworkCapabilities(network);
        return caps != null && caps.hasTransport(transport);
    }

    // Only web addresses and store links leave the app; anything else is ignored. False
    // when nothing on the device would take the link.
    private boolean openBrowser(final String address) {
        final Uri uri = Uri.parse(address);
        if (!isWebAddress(uri) && !"market".equals(uri.getScheme())) return false;
        final Intent intent = new Intent(Intent.ACTION_VIEW, uri);
        if (intent.resolveActivity(getPackageManager()) == null) return false;
        runOnUiThread(() -> {
            try {
                startActivity(intent);
            } catch (ActivityNotFoundException e) {
                // Gone between the check and the start: nothing opens.
            }
        });
        return true;
    }

    private void openWebView(String address) {
        if (webView == null) {
            webView = new WebView(this);
            webView.setWebViewClient(new WebViewClient());
            addContentView(webView, new FrameLayout.LayoutParams(
                    ViewGroup.LayoutParams.MATCH_PARENT, ViewGroup.LayoutParams.MATCH_PARENT));
        }
        webView.loadUrl(address);
    }

    private void closeWebView() {
        ViewGroup parent = (ViewGroup) webView.getParent();
        if (parent != null) parent.removeView(webView);
        webView.destroy();
        webView = null;
    }
}
